#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "airport_model.h"

namespace demo {

// The format of a PCM WAV file, as its header tells it.
struct WavInfo {
  std::uint16_t format = 0;  // 1 = integer PCM
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint32_t dataBytes = 0;
  double seconds() const;
};

// Reads the RIFF header and walks the chunks to "fmt " and "data"; fails on anything that is not a
// well-formed PCM file, or whose data chunk claims more bytes than the file holds.
Outcome<WavInfo> readWavInfo(const std::filesystem::path& path);

}  // namespace demo
