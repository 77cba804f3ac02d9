/*
 * Checks readWavInfo against small WAV files built in memory. wav() assembles the bytes, the
 * fixture's write() puts them in a temporary file, and the tests read the result back as either a
 * value or an error text.
 */
#include "wav_info.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace demo {
namespace {

void put32(std::string& s, std::uint32_t v) {
  // Lowest byte first, as RIFF requires: 16 becomes 10 00 00 00 in hex.
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFFU);
}
void put16(std::string& s, std::uint16_t v) {
  s += static_cast<char>(v & 0xFFU);
  s += static_cast<char>(v >> 8U);
}

// A WAV file: RIFF header, an optional extra chunk, "fmt " and "data" claiming `claimed` bytes.
std::string wav(std::uint16_t format, std::uint32_t rate, std::uint32_t claimed, std::uint32_t present,
                bool extraChunk = false) {
  std::string body = "WAVE";
  if (extraChunk) {
    body += "LIST";
    put32(body, 3);
    body += std::string("abc") + '\0';  // odd size, padded
  }
  body += "fmt ";
  put32(body, 16);
  put16(body, format);
  put16(body, 1);
  put32(body, rate);
  // Bytes per second: one channel of 16-bit samples takes 2 bytes a frame.
  put32(body, rate * 2);
  put16(body, 2);
  put16(body, 16);
  body += "data";
  put32(body, claimed);
  body += std::string(present, '\0');
  std::string file = "RIFF";
  // Counts from "WAVE" on, with the bytes really present, so an overlong `claimed` shows only in
  // the data chunk.
  put32(file, static_cast<std::uint32_t>(body.size()));
  return file + body;
}

class WavInfoTest : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& bytes) {
    // The temporary stream closes at the semicolon, so the bytes are on disk before a reader opens
    // the path.
    std::ofstream(path_, std::ios::binary) << bytes;
    return path_;
  }
  void TearDown() override { std::filesystem::remove(path_); }
  std::filesystem::path path_ =
      std::filesystem::temp_directory_path() / ("demo_wav_" + std::to_string(::getpid()) + ".wav");
};

TEST_F(WavInfoTest, ReadsTheFormatAndTheDuration) {
  for (const bool extra : {false, true}) {
    const auto info = readWavInfo(write(wav(1, 22050, 44100, 44100, extra)));
    ASSERT_TRUE(info.value) << info.error;
    EXPECT_EQ(info.value->sampleRate, 22050U);
    EXPECT_EQ(info.value->channels, 1U);
    EXPECT_EQ(info.value->bitsPerSample, 16U);
    // 44100 bytes at 22050 * 2 bytes per second last 1 second.
    EXPECT_DOUBLE_EQ(info.value->seconds(), 1.0);
  }
}

TEST_F(WavInfoTest, RefusesFilesThatAreNotWholePcm) {
  EXPECT_NE(readWavInfo(write(wav(1, 22050, 44100, 100))).error.find("longer than the file"),
            std::string::npos);
  EXPECT_NE(readWavInfo(write(wav(3, 22050, 8, 8))).error.find("not integer PCM"), std::string::npos);
  EXPECT_NE(readWavInfo(write("RIFX1234WAVE")).error.find("not a RIFF/WAVE"), std::string::npos);
  // 12 bytes of RIFF header plus the 24-byte "fmt " chunk make 36, so the cut falls just before
  // "data".
  EXPECT_NE(readWavInfo(write(wav(1, 22050, 8, 8).substr(0, 36))).error.find("no \"data\""),
            std::string::npos);
  EXPECT_FALSE(readWavInfo(path_.string() + ".absent").value);
}

}  // namespace
}  // namespace demo
