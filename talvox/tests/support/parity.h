// What the Linux and the Windows library must agree on, written by either build into a folder of its
// own: the phonemes and phoneme ids of a set of texts for every built-in lexicon and configuration,
// and one WAV per built-in voice.
#ifndef TALVOX_TESTS_PARITY_H
#define TALVOX_TESTS_PARITY_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "built_in_voices.h"
#include "support/wav_test_util.h"

namespace talvox::testing {

// Two phrases, so the pause between them is part of the comparison.
inline constexpr const char* kParitySpeech = "Cleared to land, runway two seven left. Wind calm!";
inline constexpr std::int32_t kParitySpeaker = 7;  // single-speaker voices take none
// Noise off: a trained voice draws random noise otherwise, and no two runs would agree.
inline constexpr float kParityNoiseScale = 0.0F;
inline constexpr float kParityLengthScale = 1.0F;
inline constexpr float kParityNoiseW = 0.0F;

// Writes "phonemes.txt" (one line per lexicon, configuration and text: the text, its IPA and its ids)
// and "voice_<model>.wav" into `dir`, which must exist. False, with a message on standard error,
// when a built-in resource or a synthesis failed.
bool writeParityDump(const std::string& dir);

// The WAV file name of a voice in a dump folder.
inline std::string parityWav(const std::string& dir, int model) {
  return dir + "/voice_" + std::to_string(model) + ".wav";
}

// How far a WAV file is from the reference: the same header (format, rate, length) and no 16-bit
// sample more than kParityToleranceLsb apart (see parity_test.cpp for why that much).
inline constexpr int kParityToleranceLsb = 1;
inline constexpr std::ptrdiff_t kWavHeader = 44;
struct WavComparison {
  bool sameHeader = false;
  std::size_t samples = 0;
  std::size_t differing = 0;  // samples not bit-equal
  int largest = 0;            // largest difference, in 16-bit steps
};
inline WavComparison compareWavs(const std::string& reference, const std::string& candidate) {
  const ParsedWav a = readWav(reference);
  const ParsedWav b = readWav(candidate);
  WavComparison result;
  result.sameHeader = a.bytes.size() >= kWavHeader && b.bytes.size() >= kWavHeader &&
                      std::equal(a.bytes.begin(), a.bytes.begin() + kWavHeader, b.bytes.begin());
  const auto x = a.samples();
  const auto y = b.samples();
  result.samples = std::min(x.size(), y.size());
  for (std::size_t i = 0; i < result.samples; ++i) {
    const int difference = std::abs(static_cast<int>(x[i]) - static_cast<int>(y[i]));
    if (difference != 0) ++result.differing;
    result.largest = std::max(result.largest, difference);
  }
  return result;
}

}  // namespace talvox::testing

#endif  // TALVOX_TESTS_PARITY_H
