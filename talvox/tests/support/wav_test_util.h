// Reads a WAV file back field by field, for tests.
#ifndef TALVOX_TESTS_WAV_TEST_UTIL_H
#define TALVOX_TESTS_WAV_TEST_UTIL_H

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace talvox {

// Keeps the whole file as raw bytes and decodes little-endian fields on request, by byte offset.
struct ParsedWav {
  std::vector<std::uint8_t> bytes;

  // Bytes 22 56 00 00 (hex) give 22050; an offset past the end throws std::out_of_range.
  [[nodiscard]] std::uint32_t u32(std::size_t at) const {
    return static_cast<std::uint32_t>(bytes.at(at)) | static_cast<std::uint32_t>(bytes.at(at + 1)) << 8 |
           static_cast<std::uint32_t>(bytes.at(at + 2)) << 16 |
           static_cast<std::uint32_t>(bytes.at(at + 3)) << 24;
  }
  [[nodiscard]] std::uint32_t u16(std::size_t at) const {
    return static_cast<std::uint32_t>(bytes.at(at)) | static_cast<std::uint32_t>(bytes.at(at + 1)) << 8;
  }
  // Four bytes must exist from `at` on.
  [[nodiscard]] std::string tag(std::size_t at) const {
    return {reinterpret_cast<const char*>(bytes.data() + at), 4};
  }
  // The 16-bit samples after the 44-byte header.
  [[nodiscard]] std::vector<std::int16_t> samples() const {
    std::vector<std::int16_t> out;
    // A file of 44 bytes or fewer gives no samples, and an odd last byte is dropped: 49 bytes give
    // two.
    for (std::size_t at = 44; at + 1 < bytes.size(); at += 2) {
      out.push_back(static_cast<std::int16_t>(u16(at)));
    }
    return out;
  }
};

// A file that cannot be opened gives empty `bytes`, not an error.
inline ParsedWav readWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  ParsedWav wav;
  wav.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return wav;
}

}  // namespace talvox

#endif  // TALVOX_TESTS_WAV_TEST_UTIL_H
