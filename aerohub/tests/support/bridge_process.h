#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"

namespace aerohub::testing {

// A per-user folder, a working folder and "config.json" for one bridge process.
struct BridgeHome {
  explicit BridgeHome(std::uint16_t simPort, const std::string& name);
  ~BridgeHome();
  std::filesystem::path root;
  std::filesystem::path profile;  // USERPROFILE
  std::filesystem::path workDir;  // the process's working directory
  std::filesystem::path dataDir;  // profile/AppData/LocalLow/Halvern/Corvane
  [[nodiscard]] std::filesystem::path logFile() const { return dataDir / "corvane.log"; }
  [[nodiscard]] std::string log() const;
  // Puts a throw-away "server.crt" and "server.key" into the working folder, so that the HTTPS
  // server can start when the relay ports are free.
  void installCertificate() const;
};

using corvane::testing::ChildProcess;

// A TCP port on 127.0.0.1 that nothing listens on right now.
std::uint16_t freePort();
// Waits until something accepts connections on 127.0.0.1:port.
bool waitForPort(std::uint16_t port, std::chrono::milliseconds timeout);
// Polls `text()` until it contains `needle`.
template <typename F>
bool eventually(F&& condition, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    struct timespec ts {
      0, 10'000'000
    };
    nanosleep(&ts, nullptr);
  }
  return condition();
}

}  // namespace aerohub::testing
