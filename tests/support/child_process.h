#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::testing {

// How a child's surroundings differ from the test's own.
struct ChildOptions {
  std::filesystem::path cwd;     // empty: the test's working directory
  std::vector<std::string> env;  // "NAME=value", winning over inherited values of the same name
  // Standard output and error into files (empty: inherited), so a test can read what a user would see.
  std::filesystem::path stdoutFile;
  std::filesystem::path stderrFile;
  // Standard input and output as pipes to the test: writeLine() and readLine().
  bool pipes = false;
};

// A child process started from an argument vector (no shell); killed and reaped at the end if it is
// still running.
class ChildProcess {
 public:
  ChildProcess(const std::string& program, const std::vector<std::string>& args, ChildOptions options = {});
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::filesystem::path& cwd, const std::vector<std::string>& extraEnv);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // False when the program could not be started; wait() then reports 127, as a shell does.
  bool started() const { return pid_ > 0; }
  int pid() const { return pid_; }
  // The exit status (0-255, or 128 + signal) once the process has ended, or nothing while it runs.
  std::optional<int> wait(std::chrono::milliseconds timeout);
  void signal(int number) const;

  // With `pipes`: one line to the child's standard input, and the next line of its standard output
  // (nothing after `timeout` or at its end).
  bool writeLine(std::string_view line);
  std::optional<std::string> readLine(std::chrono::milliseconds timeout);
  // The child then sees the end of its input.
  void closeInput();

 private:
  int pid_ = -1;
  std::optional<int> status_;
  int input_ = -1;
  int output_ = -1;
  std::string buffered_;
};

}  // namespace corvane::testing
