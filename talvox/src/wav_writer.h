// 16-bit mono PCM WAV files.
#ifndef TALVOX_WAV_WRITER_H
#define TALVOX_WAV_WRITER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace talvox {

inline constexpr std::size_t kWavHeaderBytes = 44;
// The RIFF sizes are 32-bit: more samples than this cannot be described by the header.
inline constexpr std::uint64_t kWavMaxSamples = (0xFFFFFFFFULL - 36) / 2;

// One sample as written: clipped to [-1, 1] (not-a-number counts as 1), scaled by 32767 and
// truncated toward zero.
std::int16_t sampleToPcm16(float sample) noexcept;

std::array<std::uint8_t, kWavHeaderBytes> wavHeader(std::uint32_t sampleRate,
                                                    std::uint32_t sampleCount) noexcept;

// Writes `samples` to `path` (created or truncated). False, and no file left behind, when the
// sample rate is not positive, there are too many samples, or the file cannot be fully written.
bool WriteWav(const char* path, std::int32_t sampleRate, std::span<const float> samples);

}  // namespace talvox

#endif  // TALVOX_WAV_WRITER_H
