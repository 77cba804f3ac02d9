/*
 * Reads the header of a RIFF/WAVE file and reports its sample format and audio size without
 * loading the samples. After checking the 12-byte opening, readWavInfo steps from chunk to chunk
 * until a "data" chunk settles the result, with offset marking where the current chunk's body
 * starts. The "fmt " chunk has to come first, because the data branch judges the file by the
 * fields it filled in.
 */
#include "wav_info.h"

#include <array>
#include <fstream>

namespace demo {
namespace {

// Assembles the bytes by hand, so the result is the same on a host of either byte order: 22 56 00
// 00 (hex) gives 22050. Each byte is widened to unsigned first, which keeps the shift by 24 out of
// the sign bit.
std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8U) |
         (static_cast<std::uint32_t>(p[2]) << 16U) | (static_cast<std::uint32_t>(p[3]) << 24U);
}
std::uint16_t le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8U));
}

}  // namespace

double WavInfo::seconds() const {
  // With 22050 Hz, one channel and 16 bits this is 44100, so 88200 data bytes last 2 seconds.
  const double bytesPerSecond = static_cast<double>(sampleRate) * channels * (bitsPerSample / 8);
  return bytesPerSecond > 0 ? dataBytes / bytesPerSecond : 0;
}

Outcome<WavInfo> readWavInfo(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Outcome<WavInfo>::failure("cannot open " + path.string());
  std::error_code ec;
  const auto fileSize = std::filesystem::file_size(path, ec);
  if (ec) return Outcome<WavInfo>::failure("cannot read the size of " + path.string());
  std::array<unsigned char, 12> riff{};
  if (!in.read(reinterpret_cast<char*>(riff.data()), riff.size()) ||
      std::string(reinterpret_cast<char*>(riff.data()), 4) != "RIFF" ||
      std::string(reinterpret_cast<char*>(riff.data()) + 8, 4) != "WAVE") {
    return Outcome<WavInfo>::failure(path.string() + " is not a RIFF/WAVE file");
  }
  WavInfo info;
  bool haveFormat = false;
  std::uint64_t offset = riff.size();
  std::array<unsigned char, 8> header{};
  while (in.read(reinterpret_cast<char*>(header.data()), header.size())) {
    const std::string id(reinterpret_cast<char*>(header.data()), 4);
    const std::uint32_t size = le32(header.data() + 4);
    offset += header.size();
    if (id == "fmt ") {
      std::array<unsigned char, 16> fmt{};
      if (size < fmt.size() || !in.read(reinterpret_cast<char*>(fmt.data()), fmt.size())) {
        return Outcome<WavInfo>::failure(path.string() + ": short \"fmt \" chunk");
      }
      info.format = le16(fmt.data());
      info.channels = le16(fmt.data() + 2);
      info.sampleRate = le32(fmt.data() + 4);
      info.bitsPerSample = le16(fmt.data() + 14);
      haveFormat = true;
      // Seeks from the chunk's start because "fmt " may be longer than the 16 bytes read. An
      // odd-sized body is followed by a pad byte: a body of 17 bytes at offset 20 puts the next
      // header at 38.
      in.seekg(static_cast<std::streamoff>(offset + size + (size & 1U)));
    } else if (id == "data") {
      if (!haveFormat) return Outcome<WavInfo>::failure(path.string() + ": \"data\" before \"fmt \"");
      // The sum is made in 64 bits, so a size near the 32-bit limit cannot wrap and pass.
      if (offset + size > fileSize) {
        return Outcome<WavInfo>::failure(path.string() + ": the data chunk is longer than the file");
      }
      info.dataBytes = size;
      if (info.format != 1 || info.channels == 0 || info.sampleRate == 0 || info.bitsPerSample % 8 != 0 ||
          info.bitsPerSample == 0) {
        return Outcome<WavInfo>::failure(path.string() + ": not integer PCM");
      }
      return {info, {}};
    } else {
      in.seekg(static_cast<std::streamoff>(offset + size + (size & 1U)));
    }
    offset += size + (size & 1U);
  }
  return Outcome<WavInfo>::failure(path.string() + ": no \"data\" chunk");
}

}  // namespace demo
