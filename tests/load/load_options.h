#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace aerohub::load {

struct LoadOptions {
  int clients = 300;
  std::chrono::milliseconds duration{60'000};
  // GetData per client and second; 0 polls in a closed loop (the next request leaves when the reply
  // has arrived).
  double rate = 0;
  int threads = 2;
  int aiObjects = 3;
  std::chrono::milliseconds aiInterval{250};
  // A bridge that is already running; otherwise the program starts a simulator and a bridge.
  std::optional<std::uint16_t> wsPort;
  std::optional<int> bridgePid;
  std::optional<std::string> simAddress;
  std::string aerohubPath;
  std::string simhostPath;
};

struct HelpRequested {};

// The options, help, or the reason the command line was refused.
std::variant<LoadOptions, HelpRequested, std::string> parseOptions(const std::vector<std::string>& args,
                                                                   const std::string& programDir);

const char* usageText();

}  // namespace aerohub::load
