/*
 * Starts a program through posix_spawn and lets the caller exchange lines with it, signal it and
 * wait for it with a time limit. Construction ends with either a positive pid_ or a status_ of
 * 127. From then on status_ marks whether the process is finished: once it is set, wait() answers
 * from it, and signal() and the destructor leave the pid alone. The pipe descriptors are -1
 * whenever there is nothing to write to or read from.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <utility>

extern char** environ;

namespace corvane::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Builds the null-terminated array that posix_spawn expects for arguments and environment. The
// pointers lead into the strings of `store`, which must outlive the result and stay unchanged.
std::vector<char*> pointers(std::vector<std::string>& store) {
  std::vector<char*> out;
  out.reserve(store.size() + 1);
  for (auto& s : store) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// This process's environment with the test's settings replacing inherited ones of the same name.
std::vector<std::string> environmentWith(const std::vector<std::string>& settings) {
  auto overridden = [&settings](const std::string& entry) {
    // The name keeps its "=", so "PATH=/bin" is replaced by a setting "PATH=/opt" but not by
    // "PATHX=1".
    const auto name = entry.substr(0, entry.find('=') + 1);
    for (const auto& s : settings) {
      if (s.starts_with(name)) return true;
    }
    return false;
  };
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    if (!overridden(*e)) out.emplace_back(*e);
  }
  out.insert(out.end(), settings.begin(), settings.end());
  return out;
}

ChildOptions inDirectory(const std::filesystem::path& cwd, const std::vector<std::string>& env) {
  ChildOptions options;
  options.cwd = cwd;
  options.env = env;
  return options;
}

// File actions that are undone with the object.
class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  // A copy would destroy the same actions twice.
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
};

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::filesystem::path& cwd, const std::vector<std::string>& extraEnv)
    : ChildProcess(program, args, inDirectory(cwd, extraEnv)) {}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           ChildOptions options) {
  std::vector<std::string> argvStore{program};
  argvStore.insert(argvStore.end(), args.begin(), args.end());
  auto argv = pointers(argvStore);
  auto envStore = environmentWith(options.env);
  auto envp = pointers(envStore);

  SpawnActions actions;
  // The child carries out the actions in the order they are added. Changing directory first makes
  // relative output files, and a relative program path, resolve against the new directory.
  if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(actions.get(), options.cwd.c_str());
  if (!options.stdoutFile.empty()) {
    posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, options.stdoutFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  if (!options.stderrFile.empty()) {
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, options.stderrFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  if (options.pipes) {
    // Close-on-exec keeps the test's ends out of the child; dup2 clears it on the child's copies.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
      status_ = 127;
      return;
    }
    posix_spawn_file_actions_adddup2(actions.get(), in[0], STDIN_FILENO);
    // Added after the file redirection, so with pipes the child's standard output goes to the pipe
    // even if stdoutFile is set.
    posix_spawn_file_actions_adddup2(actions.get(), out[1], STDOUT_FILENO);
  }
  if (posix_spawn(&pid_, program.c_str(), actions.get(), nullptr, argv.data(), envp.data()) != 0) {
    pid_ = -1;
    status_ = 127;  // as a shell reports a program it could not start
  }
  // The child's ends must be closed here: while this process held the write end of the output
  // pipe, readLine() would never see its end.
  if (options.pipes) {
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
}

ChildProcess::~ChildProcess() {
  closeInput();
  if (output_ >= 0) ::close(output_);
  // A process already reaped by wait() is skipped, since its pid may belong to another by now.
  // Otherwise the blocking waitpid() after the kill keeps a zombie from staying behind.
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
  // A child can be reaped only once, so later calls depend on the stored status.
  if (status_) return status_;
  const auto deadline = Clock::now() + timeout;
  // The check comes before the deadline test, so a timeout of zero still looks once.
  do {
    int raw = 0;
    if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
      // An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 137.
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      return status_;
    }
    // The child's end is the condition; the kernel offers no timed wait for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (Clock::now() < deadline);
  return std::nullopt;
}

void ChildProcess::signal(int number) const {
  // With a pid of -1, kill() would signal every process this one may reach.
  if (pid_ > 0 && !status_) ::kill(pid_, number);
}

bool ChildProcess::writeLine(std::string_view line) {
  if (input_ < 0) return false;
  std::string text(line);
  text += '\n';
  // True only if a single write took the whole line including its newline.
  return ::write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
  if (output_ < 0) return std::nullopt;
  const auto deadline = Clock::now() + timeout;
  while (true) {
    // One read may bring several lines. After "a\nb\nc" this call returns "a", the next returns
    // "b" without reading, and "c" waits in buffered_ for its newline. Looking here before the
    // deadline lets a buffered line through even with a timeout of zero.
    if (auto end = buffered_.find('\n'); end != std::string::npos) {
      std::string line = buffered_.substr(0, end);
      buffered_.erase(0, end + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd fd{output_, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the deadline test, which decides whether to
    // give up.
    if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[4096];
    const ssize_t n = ::read(output_, chunk, sizeof chunk);
    if (n <= 0) return std::nullopt;
    buffered_.append(chunk, static_cast<std::size_t>(n));
  }
}

void ChildProcess::closeInput() {
  // Resetting to -1 makes a second call, such as the destructor's, harmless; the old number may
  // already name another open file.
  if (input_ >= 0) ::close(std::exchange(input_, -1));
}

}  // namespace corvane::testing
