#include "xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace aerohub::testing {
namespace {

struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("cannot create a pipe");
    read = fds[0];
    write = fds[1];
  }
  ~Pipe() {
    if (read >= 0) close(read);
    closeWrite();
  }
  void closeWrite() {
    if (write >= 0) close(write);
    write = -1;
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
};

// Xvfb writes its display number and a newline once it is ready for clients.
std::string readLine(int fd, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string line;
  while (line.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) throw std::runtime_error("Xvfb did not report its display in time");
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[64];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) throw std::runtime_error("Xvfb ended before reporting its display");
    line.append(buffer, static_cast<std::size_t>(n));
  }
  return line.substr(0, line.find('\n'));
}

}  // namespace

XvfbServer::XvfbServer(std::optional<int> displayNumber) {
  Pipe ready;
  ChildOptions options;
  options.argv = {AEROHUB_XVFB};
  if (displayNumber) options.argv.push_back(":" + std::to_string(*displayNumber));
  // -noreset: the server must keep its state when the last client leaves between two steps.
  for (const char* arg : {"-displayfd", "", "-nolisten", "tcp", "-noreset", "-screen", "0", "320x240x24"}) {
    options.argv.emplace_back(arg);
  }
  options.argv[displayNumber ? 3 : 2] = std::to_string(ready.write);
  options.keepOpen = {ready.write};
  options.outputFile = "/dev/null";
  process_ = std::make_unique<ChildProcess>(options);
  ready.closeWrite();
  number_ = std::stoi(readLine(ready.read, std::chrono::seconds(20)));
  display_ = ":" + std::to_string(number_);
}

}  // namespace aerohub::testing
