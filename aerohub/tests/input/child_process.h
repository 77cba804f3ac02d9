#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace aerohub::testing {

struct ChildOptions {
  std::vector<std::string> argv;                   // argv[0] is the program's path
  std::map<std::string, std::string> environment;  // set or replaced on top of the test's own
  std::vector<std::string> unsetEnvironment;
  std::filesystem::path workingDirectory;  // empty: the test's own
  std::filesystem::path outputFile;        // stdout and stderr; empty: the test's own
  std::vector<int> keepOpen;               // descriptors the child inherits
};

// A process started for a test, stopped by its own pid when the object goes.
class ChildProcess {
 public:
  // Throws std::runtime_error when the program cannot be started.
  explicit ChildProcess(const ChildOptions& options);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  // The exit status (or 128 + signal) once the process has ended, waiting at most `timeout`.
  std::optional<int> waitFor(std::chrono::milliseconds timeout);
  // SIGTERM, then SIGKILL if it has not ended after a while; returns how it ended.
  int stop();

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

}  // namespace aerohub::testing
