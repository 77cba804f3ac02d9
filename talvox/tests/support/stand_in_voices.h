// The generated stand-in voice graphs (tools/make_voice_models.py) and their configurations, the
// fixtures of every test that relies on exact output: the same ids always give the same samples.
// They are files of the build folder, loaded like a user's own voice, whatever voices the build
// carries.
#ifndef TALVOX_TESTS_STAND_IN_VOICES_H
#define TALVOX_TESTS_STAND_IN_VOICES_H

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "built_in_voices.h"
#include "file_read.h"

namespace talvox::testing {

// Paths to and from the UTF-8 the exports take.
inline std::filesystem::path pathFromUtf8(const std::string& utf8) {
  return {std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size())};
}
inline std::string utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {reinterpret_cast<const char*>(text.data()), text.size()};
}

inline std::string standInVoicePath(int model) {
  return std::string(TALVOX_STAND_IN_VOICE_DIR) + "/voice_" + std::to_string(model) + ".onnx";
}

// The stand-in configuration of a voice configuration id of the table.
inline std::string standInConfigPath(int config) {
  return std::string(TALVOX_STAND_IN_CONFIG_DIR) + "/voice_config_" + std::to_string(config) + ".json";
}

// A ModelFinder over the stand-ins of every voice of the table, read once for the process.
inline std::span<const std::uint8_t> standInVoices(int id) noexcept {
  static const std::map<int, std::vector<std::uint8_t>> files = [] {
    std::map<int, std::vector<std::uint8_t>> read;
    for (const BuiltInVoice& voice : kBuiltInVoices) {
      read[voice.model] = readWholeFile<std::vector<std::uint8_t>>(standInVoicePath(voice.model).c_str())
                              .value_or(std::vector<std::uint8_t>{});
    }
    return read;
  }();
  const auto it = files.find(id & 0xFFFF);
  if (it == files.end()) return {};
  return it->second;
}

}  // namespace talvox::testing

#endif  // TALVOX_TESTS_STAND_IN_VOICES_H
