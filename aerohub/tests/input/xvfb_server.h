#pragma once

#include <memory>
#include <optional>
#include <string>

#include "support/bridge_process.h"

namespace aerohub::testing {

// A virtual X display for one test, on a display number the server picks itself (so parallel
// tests never collide) or on a given one.
class XvfbServer {
 public:
  // Returns once the server accepts connections; throws std::runtime_error when it does not.
  explicit XvfbServer(std::optional<int> displayNumber = std::nullopt);
  ~XvfbServer() { stop(); }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  [[nodiscard]] const std::string& display() const { return display_; }
  [[nodiscard]] int number() const { return number_; }
  // Asks the server to end, so that it removes its lock file and socket.
  void stop();

 private:
  std::unique_ptr<ChildProcess> process_;
  int number_ = -1;
  std::string display_;
};

}  // namespace aerohub::testing
