#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "utils/result.h"

namespace aerohub {

// The whole of "config.json", written by the client application and only read here.
struct Configuration {
  std::uint16_t sim_port = 0;
  std::array<std::uint32_t, 5> key_bindings{};
};

// Parses the configuration text; the error names what is wrong, as a reader of the file needs it.
Result<Configuration, std::string> parseConfiguration(std::string_view text);
// Reads and parses the file; a missing or unreadable file is an error like an invalid one.
Result<Configuration, std::string> loadConfiguration(const std::filesystem::path& path);

}  // namespace aerohub
