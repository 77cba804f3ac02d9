// Livery enumeration against the simulator stand-in's installed aircraft, sent in parts of five.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/host_fixture.h"

namespace skyherd::test {
namespace {

// The aircraft of the stand-in's catalogue: 28 (title, livery) pairs in 16 distinct lower-cased
// names; the helicopter's liveries are not aircraft of type 2.
constexpr std::int32_t kEntries = 28;
// Names that differ only in case count once here, so getInstalledLiveryCount is held to 16 while
// dumpInstalledLiveries writes a line for each of the 28 pairs.
constexpr std::int32_t kDistinct = 16;

class LiveriesTest : public HostFixture {
 protected:
  simhost::HostOptions hostOptions() const override {
    simhost::HostOptions options = HostFixture::hostOptions();
    // Five entries per message split the 28 into six parts, five full ones and a last one of
    // three, so completion has to span several messages.
    options.liveryEntriesPerMessage = 5;
    return options;
  }
  void SetUp() override {
    HostFixture::SetUp();
    // The process id and the test name keep the list files of tests running side by side apart.
    directory_ = std::filesystem::path(::testing::TempDir()) /
                 ("skyherd_liveries_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override {
    std::filesystem::remove_all(directory_);
    HostFixture::TearDown();
  }

  // Writes the list and returns the file's bytes.
  std::string dump(std::int32_t expectedLines) {
    const std::string path = (directory_ / "liveries.txt").string();
    EXPECT_EQ(api().dumpInstalledLiveries(path.c_str()), expectedLines);
    // Binary mode keeps the carriage returns, which the tests check byte by byte.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void enumerateAndWait(std::int32_t request) {
    // A failed ASSERT leaves only this helper; the calling test goes on with its next statement.
    ASSERT_EQ(api().enumerateSimObjectsAndLiveries(request), 0);
    ASSERT_TRUE(pumpUntil([&] { return api().isEnumerationComplete() == 1; }));
  }

  std::filesystem::path directory_;
};

TEST_F(LiveriesTest, BeforeAnyEnumerationTheListIsEmpty) {
  EXPECT_EQ(api().isEnumerationComplete(), 0);
  EXPECT_EQ(api().getInstalledLiveryCount(), 0);
  EXPECT_EQ(api().isLiveryPresent("House"), 0);
  EXPECT_EQ(dump(0), "");
  // A list of no lines still creates its file.
  EXPECT_TRUE(std::filesystem::exists(directory_ / "liveries.txt"));
}

TEST_F(LiveriesTest, TheListCompletesWithItsLastPart) {
  open();
  // Marked after open(), so the registration calls do not count among those sent.
  const auto before = mark();
  ASSERT_EQ(api().enumerateSimObjectsAndLiveries(42), 0);
  // sentSince() waits on the host's log and never calls getNextDispatch, so no part has been taken
  // in by the library yet.
  const auto sent = sentSince(before);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].function, "SimConnect_EnumerateSimObjectsAndLiveries");
  EXPECT_EQ(sent[0].arg("request"), "42");
  EXPECT_EQ(sent[0].arg("type"), "2");
  EXPECT_EQ(sent[0].arg("parts"), "6");

  // Until the sixth part arrives the list is incomplete; with it, the list holds everything.
  ASSERT_TRUE(pumpUntil([&] { return api().isEnumerationComplete() == 1; }));
  EXPECT_EQ(api().getInstalledLiveryCount(), kDistinct);
  const std::string file = dump(kEntries);
  EXPECT_TRUE(file.starts_with("Corvane Jet 320|House\r\nCorvane Jet 320|Cedar Valley Air\r\n")) << file;
  EXPECT_TRUE(file.ends_with("Regional Prop 72|Skyway Charter\r\n")) << file;
  std::size_t lines = 0;
  // Each search resumes two characters on, past the pair just counted.
  for (std::size_t at = file.find("\r\n"); at != std::string::npos; at = file.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, static_cast<std::size_t>(kEntries));
  EXPECT_EQ(file.find('\n', 0), file.find("\r\n") + 1);  // no bare line feeds
  EXPECT_EQ(file.find("Medical"), std::string::npos);
}

TEST_F(LiveriesTest, NamesMatchWholeAndWithoutRegardToCase) {
  open();
  enumerateAndWait(1);
  for (const char* name : {"House", "house", "HOUSE", "cedar VALLEY air", "Royal Northern", "HOUSE Retro"}) {
    EXPECT_EQ(api().isLiveryPresent(name), 1) << name;
  }
  // In turn these are a cut-off name, a trailing space, a livery outside the list, an aircraft
  // title instead of a livery, an empty name and the beginning of "Cedar Valley Air".
  for (const char* name : {"Hous", "House ", "Medical", "Corvane Jet 320", "", "Cedar Valley"}) {
    EXPECT_EQ(api().isLiveryPresent(name), 0) << name;
  }
  EXPECT_EQ(api().isLiveryPresent(nullptr), 0);
}

TEST_F(LiveriesTest, ASecondEnumerationEmptiesTheListBeforeItsAnswersArrive) {
  open();
  enumerateAndWait(1);
  ASSERT_EQ(api().isLiveryPresent("Sunline"), 1);
  ASSERT_EQ(api().enumerateSimObjectsAndLiveries(2), 0);
  // Nothing has been dispatched since the request, so these checks see the list between its
  // clearing and its first new part. A list cleared only when an answer came would still report
  // "Sunline" here.
  EXPECT_EQ(api().isEnumerationComplete(), 0);
  EXPECT_EQ(api().isLiveryPresent("Sunline"), 0);
  EXPECT_EQ(api().getInstalledLiveryCount(), 0);
  EXPECT_EQ(dump(0), "");
  ASSERT_TRUE(pumpUntil([&] { return api().isEnumerationComplete() == 1; }));
  EXPECT_EQ(api().isLiveryPresent("Sunline"), 1);
  EXPECT_EQ(api().getInstalledLiveryCount(), kDistinct);
}

TEST_F(LiveriesTest, AnEnumerationThatCannotBeSentLeavesTheListEmpty) {
  open();
  enumerateAndWait(1);
  ASSERT_EQ(api().closeSimConnect(), 0);
  // The list was full before the close. The failed request returns -1, and afterwards the 16 old
  // names must not pass for a current result.
  EXPECT_EQ(api().enumerateSimObjectsAndLiveries(3), -1);
  EXPECT_EQ(api().isEnumerationComplete(), 0);
  EXPECT_EQ(api().getInstalledLiveryCount(), 0);
  EXPECT_EQ(dump(0), "");
}

TEST_F(LiveriesTest, TheListFileIsReplacedAndUnwritablePathsFail) {
  open();
  enumerateAndWait(1);
  const auto path = directory_ / "liveries.txt";
  // The filler is longer than the real list, so a write that did not truncate would leave a file
  // of 100000 bytes. The temporary stream closes at the end of this statement, before dump()
  // writes to the same path.
  std::ofstream(path) << std::string(100000, 'x');
  const std::string written = dump(kEntries);
  EXPECT_TRUE(written.starts_with("Corvane Jet 320|House\r\n"));
  EXPECT_EQ(std::filesystem::file_size(path), written.size());
  EXPECT_LT(written.size(), 100000u);

  // A missing parent directory, a path that is itself a directory and a null path each give -1,
  // which stays distinct from the 0 of an empty list.
  EXPECT_EQ(api().dumpInstalledLiveries((directory_ / "missing" / "liveries.txt").c_str()), -1);
  EXPECT_EQ(api().dumpInstalledLiveries(directory_.c_str()), -1);
  EXPECT_EQ(api().dumpInstalledLiveries(nullptr), -1);
}

}  // namespace
}  // namespace skyherd::test
