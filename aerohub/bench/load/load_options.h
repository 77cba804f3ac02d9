#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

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
  // One more client relays a "command" text this often; 0: none.
  std::chrono::milliseconds commandInterval{0};
  // A bridge that is already running; otherwise the program starts a simulator and a bridge.
  std::optional<std::uint16_t> wsPort;
  std::optional<int> bridgePid;
  std::optional<std::string> simAddress;
  std::string aerohubPath;
  std::string simhostPath;
};

// The options to run with, or what to print instead (help on standard output with status 0, a
// refused command line on standard error with status 2).
struct ParsedCommandLine {
  std::optional<LoadOptions> options;
  std::string text;
  int exitCode = 0;
};

ParsedCommandLine parseOptions(int argc, const char* const* argv, const std::string& programDir);

}  // namespace aerohub::load
