/*
 * Starts a program with posix_spawn and collects what it prints through one pipe, within a time
 * and a size limit. RunCapture prepares the pipe, file actions and attributes, spawns, closes its
 * own write end, then alternates poll and read until the output ends or a limit is passed. Passing
 * a limit leads to killAndReap and an empty result; otherwise waitForExit gives the program a
 * second, separate period to exit. Once spawned, the child has to be reaped, or it stays behind as
 * a zombie.
 */
#include "espeak_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace talvox {
namespace {

using Clock = std::chrono::steady_clock;

class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) noexcept : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const noexcept { return fd_; }
  void reset() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// posix_spawn's attribute objects, initialised and destroyed in pairs.
template <class T, int (*Init)(T*), int (*Destroy)(T*)>
class SpawnObject {
 public:
  SpawnObject() { ok_ = Init(&object_) == 0; }
  ~SpawnObject() {
    if (ok_) Destroy(&object_);
  }
  SpawnObject(const SpawnObject&) = delete;
  SpawnObject& operator=(const SpawnObject&) = delete;
  bool ok() const noexcept { return ok_; }
  T* get() noexcept { return &object_; }

 private:
  T object_{};
  bool ok_ = false;
};
using SpawnActions = SpawnObject<posix_spawn_file_actions_t, &::posix_spawn_file_actions_init,
                                 &::posix_spawn_file_actions_destroy>;
using SpawnAttributes = SpawnObject<posix_spawnattr_t, &::posix_spawnattr_init, &::posix_spawnattr_destroy>;

int millisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // The lower bound matters because poll takes a negative timeout as "wait forever". Rounding up
  // turns 0.3 ms left into 1 ms, so zero is passed only once the deadline has been reached.
  return static_cast<int>(std::clamp<std::int64_t>(left, 0, 60'000));
}

// True once the child has been reaped (or someone else reaped it), false at the deadline.
bool waitForExit(pid_t pid, Clock::time_point deadline) {
  auto pause = std::chrono::microseconds(200);
  for (;;) {
    const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(pause);
    // The sleeps run 200, 400, 800 microseconds and so on up to 20 ms: a program that exits at
    // once is noticed quickly, a slow one costs few wake-ups.
    pause = std::min(pause * 2, std::chrono::microseconds(20'000));
  }
}

// The child leads its own process group, so whatever it started goes with it.
void killAndReap(pid_t pid) {
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  // This wait needs no deadline of its own, as SIGKILL cannot be caught or ignored; it is repeated
  // when a signal interrupts it.
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

std::string RunCapture(const std::vector<std::string>& argv, const CaptureLimits& limits) {
  if (argv.empty()) return {};
  int ends[2];
  // Close-on-exec keeps both ends out of other programs this process starts meanwhile; the dup2
  // copies made for the child's output do not carry the flag.
  if (::pipe2(ends, O_CLOEXEC) != 0) return {};
  UniqueFd readEnd(ends[0]);
  UniqueFd writeEnd(ends[1]);

  SpawnActions actions;
  SpawnAttributes attributes;
  if (!actions.ok() || !attributes.ok()) return {};
  if (::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0 ||
      ::posix_spawn_file_actions_adddup2(actions.get(), writeEnd.get(), STDOUT_FILENO) != 0 ||
      ::posix_spawn_file_actions_adddup2(actions.get(), writeEnd.get(), STDERR_FILENO) != 0) {
    return {};
  }
  // The caller's signal mask and ignored signals are not the program's business.
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  if (::posix_spawnattr_setflags(
          attributes.get(), POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) != 0 ||
      ::posix_spawnattr_setpgroup(attributes.get(), 0) != 0 ||
      ::posix_spawnattr_setsigmask(attributes.get(), &none) != 0 ||
      ::posix_spawnattr_setsigdefault(attributes.get(), &all) != 0) {
    return {};
  }

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  pid_t pid = 0;
  if (::posix_spawn(&pid, argv[0].c_str(), actions.get(), attributes.get(), args.data(), environ) != 0)
    return {};
  // The parent's copy has to go before reading starts: while a write end is open anywhere, read
  // cannot report the end of the output.
  writeEnd.reset();

  // A program that never closes its output, or floods it, is cut off: the caller holds the
  // phonemizer lock for as long as this runs.
  std::string output;
  bool abandoned = false;
  const Clock::time_point readDeadline = Clock::now() + limits.timeout;
  char chunk[4096];
  for (;;) {
    pollfd ready{readEnd.get(), POLLIN, 0};
    const int polled = ::poll(&ready, 1, millisecondsUntil(readDeadline));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) {
      abandoned = polled == 0;
      break;
    }
    const ssize_t n = ::read(readEnd.get(), chunk, 4095);
    if (n < 0 && errno == EINTR) continue;
    // Zero means that the last write end is closed, including copies inherited by processes the
    // program started.
    if (n <= 0) break;
    const auto length = static_cast<std::size_t>(n);
    const void* nul = std::memchr(chunk, '\0', length);
    output.append(chunk,
                  nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - chunk) : length);
    if (output.size() > limits.maxOutputBytes) {
      abandoned = true;
      break;
    }
  }
  readEnd.reset();

  if (abandoned) {
    killAndReap(pid);
    return {};
  }
  // The output ended by itself here, so it is returned even when the program then fails to exit
  // and has to be killed.
  if (!waitForExit(pid, Clock::now() + limits.timeout)) killAndReap(pid);
  return output;
}

}  // namespace talvox
