#include "wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace talvox {
namespace {

void putU16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value & 0xFF);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

void putU32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
}

void putTag(std::uint8_t* at, const char (&tag)[5]) {
  std::copy(tag, tag + 4, at);
}

struct FileCloser {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};

// Samples are converted in blocks so that a long recording needs no second full-size buffer.
constexpr std::size_t kBlockSamples = 16384;

bool writeAll(std::FILE* file, std::span<const float> samples) {
  std::vector<std::uint8_t> block;
  block.reserve(std::min(samples.size(), kBlockSamples) * 2);
  for (std::size_t at = 0; at < samples.size(); at += kBlockSamples) {
    const std::size_t n = std::min(kBlockSamples, samples.size() - at);
    block.resize(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
      putU16(&block[2 * i], static_cast<std::uint16_t>(sampleToPcm16(samples[at + i])));
    }
    if (std::fwrite(block.data(), 1, block.size(), file) != block.size()) return false;
  }
  return true;
}

}  // namespace

std::int16_t sampleToPcm16(float sample) noexcept {
  // fmin/fmax pick the number when one side is not one, which turns NaN into full scale.
  const float clipped = std::fmax(std::fmin(sample, 1.0F), -1.0F);
  const float scaled = clipped * 32767.0F;
  const auto value = static_cast<std::int32_t>(scaled);
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(value, -32768, 32767));
}

std::array<std::uint8_t, kWavHeaderBytes> wavHeader(std::uint32_t sampleRate,
                                                    std::uint32_t sampleCount) noexcept {
  const std::uint32_t dataBytes = sampleCount * 2;
  std::array<std::uint8_t, kWavHeaderBytes> h{};
  putTag(&h[0], "RIFF");
  putU32(&h[4], dataBytes + 36);
  putTag(&h[8], "WAVE");
  putTag(&h[12], "fmt ");
  putU32(&h[16], 16);
  putU16(&h[20], 1);  // PCM
  putU16(&h[22], 1);  // mono
  putU32(&h[24], sampleRate);
  putU32(&h[28], sampleRate * 2);
  putU16(&h[32], 2);
  putU16(&h[34], 16);
  putTag(&h[36], "data");
  putU32(&h[40], dataBytes);
  return h;
}

bool WriteWav(const char* path, std::int32_t sampleRate, std::span<const float> samples) {
  if (path == nullptr || sampleRate <= 0 || samples.size() > kWavMaxSamples) return false;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "wb"));
  if (file == nullptr) return false;

  const auto header =
      wavHeader(static_cast<std::uint32_t>(sampleRate), static_cast<std::uint32_t>(samples.size()));
  bool ok = std::fwrite(header.data(), 1, header.size(), file.get()) == header.size() &&
            writeAll(file.get(), samples);
  // A full disk often shows only when the buffered rest is flushed at close.
  ok = std::fclose(file.release()) == 0 && ok;
  if (!ok) {
    // A truncated recording would play as if it were complete; leave nothing instead. Only a
    // regular file is ours to delete: the path may name a device.
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
  }
  return ok;
}

}  // namespace talvox
