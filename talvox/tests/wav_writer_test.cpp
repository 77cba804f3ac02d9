/*
 * Checks the 16-bit mono WAV output at three levels: single samples, the header's bytes, and whole
 * files on disk. A value table drives sampleToPcm16 alone, while the WavFile tests write into a
 * scratch folder, read the result back through readWav and compare fields by byte offset. The
 * upper size limit is checked on wavHeader's bytes in memory. The scratch folder must start empty,
 * since some tests assert that a refused write leaves no file.
 */
#include "wav_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "support/wav_test_util.h"

namespace talvox {
namespace {

namespace fs = std::filesystem;

struct ConversionCase {
  float sample;
  std::int16_t pcm;
};

class SampleConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(SampleConversion, ClipsScalesAndTruncates) {
  EXPECT_EQ(sampleToPcm16(GetParam().sample), GetParam().pcm) << "sample " << GetParam().sample;
}

// The scale is 32767 on both sides, so -1.0 gives -32767 and not -32768. Fractions are cut toward
// zero: 0.5 * 32767 = 16383.5 becomes 16383, and -0.9999 gives -32763.7, so -32763. NaN of either
// sign is pinned to 32767, which a change to the clipping must keep.
INSTANTIATE_TEST_SUITE_P(Table, SampleConversion,
                         ::testing::Values(ConversionCase{1.5F, 32767}, ConversionCase{-1.5F, -32767},
                                           ConversionCase{0.5F, 16383}, ConversionCase{-0.5F, -16383},
                                           ConversionCase{std::numeric_limits<float>::quiet_NaN(), 32767},
                                           ConversionCase{-std::numeric_limits<float>::quiet_NaN(), 32767},
                                           ConversionCase{std::numeric_limits<float>::infinity(), 32767},
                                           ConversionCase{-std::numeric_limits<float>::infinity(), -32767},
                                           ConversionCase{1.0F, 32767}, ConversionCase{-1.0F, -32767},
                                           ConversionCase{0.0F, 0}, ConversionCase{-0.0F, 0},
                                           ConversionCase{-0.9999F, -32763}, ConversionCase{0.00001F, 0}));

class WavFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name keeps the tests of this fixture apart when they run at the same time.
    dir_ = fs::temp_directory_path() /
           ("talvox_wav_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An aborted run skips TearDown, and the same folder name can come up again.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Returns a new string, so a c_str() taken straight from the call lasts only to the end of that
  // statement.
  std::string path(const char* name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

TEST_F(WavFile, HeaderFieldsAndSamples) {
  const std::vector<float> samples = {0.0F, 0.5F, -1.5F, 1.5F, -0.25F};
  const std::string file = path("out.wav");
  ASSERT_TRUE(WriteWav(file.c_str(), 22050, samples));

  const ParsedWav wav = readWav(file);
  // Fatal on a mismatch, so the field reads below run only on a file of the expected length.
  ASSERT_EQ(wav.bytes.size(), 44U + 2 * samples.size());
  EXPECT_EQ(wav.tag(0), "RIFF");
  // Five samples make 10 data bytes; the RIFF size adds the 36 header bytes that follow its own
  // field.
  EXPECT_EQ(wav.u32(4), 10U + 36U);
  EXPECT_EQ(wav.tag(8), "WAVE");
  EXPECT_EQ(wav.tag(12), "fmt ");
  EXPECT_EQ(wav.u32(16), 16U);
  EXPECT_EQ(wav.u16(20), 1U);
  EXPECT_EQ(wav.u16(22), 1U);
  EXPECT_EQ(wav.u32(24), 22050U);
  EXPECT_EQ(wav.u32(28), 44100U);
  EXPECT_EQ(wav.u16(32), 2U);
  EXPECT_EQ(wav.u16(34), 16U);
  EXPECT_EQ(wav.tag(36), "data");
  EXPECT_EQ(wav.u32(40), 10U);
  EXPECT_EQ(wav.samples(), (std::vector<std::int16_t>{0, 16383, -32767, 32767, -8191}));
}

TEST_F(WavFile, UnusualRatesAndEmptyAudio) {
  const std::string file = path("empty.wav");
  ASSERT_TRUE(WriteWav(file.c_str(), 2147483647, {}));
  const ParsedWav wav = readWav(file);
  ASSERT_EQ(wav.bytes.size(), 44U);
  EXPECT_EQ(wav.u32(4), 36U);
  EXPECT_EQ(wav.u32(24), 2147483647U);
  // Twice the largest int still fits an unsigned 32-bit field, but would overflow if the byte rate
  // were computed as int.
  EXPECT_EQ(wav.u32(28), 4294967294U);
  EXPECT_EQ(wav.u32(40), 0U);
}

TEST_F(WavFile, ReplacesAnOlderLongerFile) {
  const std::string file = path("again.wav");
  ASSERT_TRUE(WriteWav(file.c_str(), 16000, std::vector<float>(1000, 0.1F)));
  // 3 samples over 1000: the file must shrink from 2044 bytes to 50, with no old tail left.
  ASSERT_TRUE(WriteWav(file.c_str(), 16000, std::vector<float>(3, 0.1F)));
  EXPECT_EQ(fs::file_size(file), 44U + 6U);
}

TEST_F(WavFile, RefusesWithoutLeavingAFile) {
  const std::vector<float> samples(10, 0.2F);
  for (int rate : {0, -22050}) {
    const std::string file = path("rate.wav");
    EXPECT_FALSE(WriteWav(file.c_str(), rate, samples)) << rate;
    EXPECT_FALSE(fs::exists(file)) << rate;
  }
  EXPECT_FALSE(WriteWav(path("missing/folder/out.wav").c_str(), 22050, samples));
  EXPECT_FALSE(WriteWav(dir_.string().c_str(), 22050, samples)) << "a folder is no file";
  EXPECT_FALSE(WriteWav(nullptr, 22050, samples));
}

TEST_F(WavFile, ReportsAShortWrite) {
  // The full device accepts the open and fails the write, like a disk that fills up mid-file.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  EXPECT_FALSE(WriteWav("/dev/full", 22050, std::vector<float>(100000, 0.3F)));
  EXPECT_TRUE(fs::exists("/dev/full")) << "a device must never be removed";
}

TEST(WavHeader, SizesWrapNeverSilently) {
  // The largest count the writer accepts still fits both size fields.
  const auto header = wavHeader(22050, static_cast<std::uint32_t>(kWavMaxSamples));
  // Filled straight from the header, so no file of the largest size has to be written.
  ParsedWav wav;
  wav.bytes.assign(header.begin(), header.end());
  EXPECT_EQ(wav.u32(40), static_cast<std::uint32_t>(kWavMaxSamples * 2));
  // Compared without narrowing the right side, so a wrapped field would show. If the data size
  // plus 36 fits, the data size alone does too.
  EXPECT_EQ(static_cast<std::uint64_t>(wav.u32(4)), kWavMaxSamples * 2 + 36);
}

}  // namespace
}  // namespace talvox
