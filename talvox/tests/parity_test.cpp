// The Windows library against the Linux library of the same run: the same phonemes and phoneme ids
// for every built-in lexicon and configuration, and speech from every built-in voice within
// kParityToleranceLsb per 16-bit sample.
//
// Both libraries run the same model bytes through the same version of the inference runtime on the
// same processor, but one runtime is built by GCC against glibc and the other by the Windows platform's
// compiler against its C runtime, so a float sample may differ in its last bit. The WAV writer
// truncates sample x 32767 toward zero; a last-bit difference can move a sample across one such step,
// never across two. Anything more is a real difference (other ids, another model, a lost pause).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/parity.h"

namespace talvox::testing {
namespace {

std::vector<std::string> lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(Parity, WindowsAgreesWithLinux) {
  const char* linux = std::getenv("TALVOX_PARITY_LINUX_DIR");
  const char* windows = std::getenv("TALVOX_PARITY_WINDOWS_DIR");
  ASSERT_NE(linux, nullptr);
  ASSERT_NE(windows, nullptr);
  std::filesystem::create_directories(windows);
  ASSERT_TRUE(writeParityDump(windows));

  const auto expected = lines(std::string(linux) + "/phonemes.txt");
  ASSERT_FALSE(expected.empty()) << "the Linux library wrote no phonemes";
  EXPECT_EQ(lines(std::string(windows) + "/phonemes.txt"), expected);

  for (const BuiltInVoice& voice : kBuiltInVoices) {
    SCOPED_TRACE(voice.model);
    const WavComparison c = compareWavs(parityWav(linux, voice.model), parityWav(windows, voice.model));
    EXPECT_TRUE(c.sameHeader);
    EXPECT_GT(c.samples, 22050U);
    EXPECT_LE(c.largest, kParityToleranceLsb);
    std::printf("voice %d: %zu samples, %zu differ, largest difference %d\n", voice.model, c.samples,
                c.differing, c.largest);
  }
}

}  // namespace
}  // namespace talvox::testing
