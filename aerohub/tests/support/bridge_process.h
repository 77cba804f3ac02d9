#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"

namespace aerohub::testing {

// The bridge these tests start: the program this build made, unless AEROHUB_BRIDGE_PROGRAM names
// a Windows build's bridge, which then runs under AEROHUB_BRIDGE_RUNNER (Wine) with the Wine prefix
// AEROHUB_BRIDGE_WINEPREFIX. The Windows build runs the Linux end-to-end programs this way, so both
// bridges face the same clients, simulator stand-in and checks.
struct BridgeProgram {
  std::string program;
  std::vector<std::string> leadingArgs;
  // Wine gives a program its own per-user folder whatever USERPROFILE says; set under Wine.
  std::optional<std::filesystem::path> fixedProfile;
  [[nodiscard]] bool underWine() const { return fixedProfile.has_value(); }
};
BridgeProgram bridgeProgram(const std::string& linuxProgram);

// A per-user folder, a working folder and "config.json" for one bridge process. Under Wine the
// per-user folder is Wine's own, which the bridges of a test run share one at a time.
struct BridgeHome {
  BridgeHome(std::uint16_t simPort, const std::string& name,
             const BridgeProgram& program = bridgeProgram(""));
  ~BridgeHome();
  std::filesystem::path root;
  std::filesystem::path profile;  // USERPROFILE
  std::filesystem::path workDir;  // the process's working directory
  std::filesystem::path dataDir;  // profile/AppData/LocalLow/Halvern/Corvane
  std::optional<std::filesystem::path> fixedProfile;
  [[nodiscard]] std::filesystem::path logFile() const { return dataDir / "corvane.log"; }
  [[nodiscard]] std::string log() const;
  // Puts a throw-away "server.crt" and "server.key" into the working folder, so that the HTTPS
  // server can start when the relay ports are free.
  void installCertificate() const;
};

using corvane::testing::ChildProcess;

// Starts the bridge of `program` for `home`, in its working folder, with USERPROFILE naming its
// per-user folder.
std::unique_ptr<ChildProcess> startBridge(const BridgeProgram& program, const BridgeHome& home,
                                          const std::vector<std::string>& args = {},
                                          std::vector<std::string> env = {});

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
