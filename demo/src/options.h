#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

namespace demo {

// The demo client's command line.
struct Options {
  std::uint16_t port = 0;
  std::filesystem::path profile;
  std::filesystem::path out = ".";
  std::string airport = "KCVR";
  std::string aircraftTitle = "Corvane Jet 320";
  int seconds = 8;
};

// Options, or the status to end with (0 after --help, 2 for a command line that does not parse).
// --sim is passed on to the traffic library through SIMCONNECT_HOST.
std::variant<Options, int> parseOptions(int argc, char** argv);

}  // namespace demo
