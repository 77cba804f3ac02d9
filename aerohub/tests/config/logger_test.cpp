/*
 * Checks the log's line format, its level filter, its rolling into gzip files and its failure on
 * an unusable path. Each test opens the logger on a file in a folder of its own, writes through
 * the AH_ macros and reads the results back from disk. The logger is process-wide state, so it is
 * shut down after each test, before the folder is deleted.
 */
#include "config/logger.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace aerohub {
namespace {

constexpr const char* kLogModule = "aerohub::tests::logger";

// Binary mode keeps the "\r\n" endings as written. A file that cannot be opened reads as empty,
// just like an empty one.
std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// gzread gives 0 at the end and a negative number on error, and both end the loop. A missing file
// therefore yields an empty string, and the find checks then fail.
std::string gunzip(const std::filesystem::path& p) {
  gzFile gz = gzopen(p.string().c_str(), "rb");
  std::string out;
  char buf[4096];
  int n;
  while ((n = gzread(gz, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  gzclose(gz);
  return out;
}

class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("aerohub-log-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted earlier run may have left, since old .gz files would upset the
    // existence checks.
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override {
    // Drops the registered loggers first, so that the log file is let go before its folder is
    // removed.
    spdlog::shutdown();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(LoggerTest, LineLayoutAndLevels) {
  // The "nested" folder does not exist yet, so opening the logger has to create it.
  const auto log = dir_ / "nested" / "corvane.log";
  ASSERT_TRUE(openLogger(log, {.rollBytes = 1 << 20, .console = false}));
  AH_INFO("message {}", 1);
  AH_WARN("careful");
  AH_ERROR("broken");
  AH_DEBUG("never written");
  AH_TRACE("nor this");
  spdlog::default_logger()->flush();
  const auto text = readAll(log);
  // Level names are padded to five characters. The message class also matches "never written", so
  // a leaked debug line would raise the count above 3.
  const std::regex line(
      R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{9} \[(INFO |WARN |ERROR)\] <aerohub::tests::logger:\d+>:[a-z 1]+\r\n)");
  std::size_t lines = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) ++lines;
  EXPECT_EQ(lines, 3U) << text;
  EXPECT_NE(text.find("[INFO ] <aerohub::tests::logger:"), std::string::npos);
  EXPECT_NE(text.find(">:message 1\r\n"), std::string::npos);
  EXPECT_NE(text.find("[WARN ]"), std::string::npos);
  EXPECT_EQ(text.find("never written"), std::string::npos);
  EXPECT_EQ(text.find("nor this"), std::string::npos);
}

TEST_F(LoggerTest, RollsIntoTwoGzipGenerations) {
  const auto log = dir_ / "corvane.log";
  ASSERT_TRUE(openLogger(log, {.rollBytes = 2000, .console = false}));
  // Every record is larger than the threshold, so each one fills a window and rolls it.
  const std::string filler(2500, 'x');
  AH_INFO("first {}", filler);
  ASSERT_TRUE(std::filesystem::exists(dir_ / "corvane.log.0.gz"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "corvane.log.1.gz"));
  EXPECT_NE(gunzip(dir_ / "corvane.log.0.gz").find(">:first xxx"), std::string::npos);
  // The roll leaves the live file empty, the record now being only in the .0 archive.
  EXPECT_EQ(readAll(log), "");

  AH_INFO("second {}", filler);
  EXPECT_NE(gunzip(dir_ / "corvane.log.0.gz").find(">:second xxx"), std::string::npos);
  EXPECT_NE(gunzip(dir_ / "corvane.log.1.gz").find(">:first xxx"), std::string::npos);

  // The third roll moves "second" to .1 and pushes "first" out, so no .2 file appears.
  AH_INFO("third {}", filler);
  EXPECT_NE(gunzip(dir_ / "corvane.log.0.gz").find(">:third xxx"), std::string::npos);
  EXPECT_NE(gunzip(dir_ / "corvane.log.1.gz").find(">:second xxx"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "corvane.log.2.gz"));

  // Below the threshold the live file keeps growing.
  AH_INFO("small");
  // There is no flush before this read, so a record must reach the file without one.
  EXPECT_NE(readAll(log).find(">:small\r\n"), std::string::npos);
  EXPECT_NE(gunzip(dir_ / "corvane.log.0.gz").find(">:third xxx"), std::string::npos);
}

TEST_F(LoggerTest, FailsWhenTheFolderCannotBeMade) {
  std::filesystem::create_directories(dir_);
  // A plain file stands where the folder would have to be.
  std::ofstream(dir_ / "file") << "x";
  EXPECT_FALSE(openLogger(dir_ / "file" / "corvane.log", {.rollBytes = 1000, .console = false}));
}

}  // namespace
}  // namespace aerohub
