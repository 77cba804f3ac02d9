#include "xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace aerohub::testing {
namespace {

// The read end stays private to the test; the write end is the one descriptor Xvfb inherits.
struct ReadyPipe {
  int read = -1;
  int write = -1;
  ReadyPipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("cannot create a pipe");
    read = fds[0];
    write = fds[1];
    fcntl(write, F_SETFD, 0);
  }
  ~ReadyPipe() {
    if (read >= 0) close(read);
    closeWrite();
  }
  void closeWrite() {
    if (write >= 0) close(write);
    write = -1;
  }
  ReadyPipe(const ReadyPipe&) = delete;
  ReadyPipe& operator=(const ReadyPipe&) = delete;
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
  ReadyPipe ready;
  std::vector<std::string> args;
  if (displayNumber) args.push_back(":" + std::to_string(*displayNumber));
  // -noreset: the server keeps its state when the last client leaves between two steps.
  args.insert(args.end(), {"-displayfd", std::to_string(ready.write), "-nolisten", "tcp", "-noreset",
                           "-screen", "0", "320x240x24"});
  process_ = std::make_unique<ChildProcess>(AEROHUB_XVFB, args, std::filesystem::current_path(),
                                            std::vector<std::string>{});
  ready.closeWrite();
  try {
    number_ = std::stoi(readLine(ready.read, std::chrono::seconds(20)));
  } catch (...) {
    stop();
    throw;
  }
  display_ = ":" + std::to_string(number_);
}

void XvfbServer::stop() {
  if (!process_) return;
  if (process_->pid() > 0) kill(process_->pid(), SIGTERM);
  process_->wait(std::chrono::seconds(5));
  process_.reset();  // a server that did not end by now is killed
}

}  // namespace aerohub::testing
