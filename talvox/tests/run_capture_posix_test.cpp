// RunCapture with posix_spawn: arguments, the shared pipe, and the limits that cut a program off
// together with everything it started.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "espeak_runner.h"
#include "support/espeak_cases.h"
#include "support/lexicon_fixture.h"
#include "support/test_programs.h"

namespace talvox {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::decodeArguments;
using testing::FakeMode;
using testing::kAwkwardTexts;
using testing::kLimits;

const std::string kFake = TALVOX_FAKE_ESPEAK_PATH;
const std::string kEspeak = TALVOX_ESPEAK_NG_PATH;

TEST(RunCapture, ArgumentsArriveUnchangedWithoutAShell) {
  testing::TempDir dir;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path(""));
  FakeMode mode("args");
  for (const std::string& text : kAwkwardTexts) {
    SCOPED_TRACE(text);
    const auto argv = espeakArguments(kFake, "-q \"voice\"", text);
    const auto echoed = decodeArguments(RunCapture(argv));
    EXPECT_EQ(echoed, (std::vector<std::string>{"-v", "-q \"voice\"", "--ipa", "-q", "--", text}));
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path("pwned")));
  std::filesystem::current_path(before);
}

TEST(RunCapture, OutputAndErrorShareOnePipe) {
  FakeMode mode("mixed");
  EXPECT_EQ(RunCapture({kFake, "text"}), "outerr");
}

TEST(RunCapture, AChunkEndsAtItsFirstNul) {
  FakeMode mode("nul");
  EXPECT_EQ(RunCapture({kFake, "text"}), "ab");
}

TEST(RunCapture, NothingToStart) {
  testing::TempDir dir;
  const std::string notExecutable = dir.write("espeak-ng", std::string("#!/bin/sh\necho eSpeak NG\n"));
  EXPECT_EQ(RunCapture({dir.path("missing"), "--version"}), "");
  EXPECT_EQ(RunCapture({dir.path(""), "--version"}), "");
  EXPECT_EQ(RunCapture({notExecutable, "--version"}), "");
  EXPECT_EQ(RunCapture({}), "");
}

// The pid of a process that is gone or only waits to be reaped.
bool gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string fields;
  std::getline(stat, fields);
  const auto close = fields.rfind(')');
  return !stat || close == std::string::npos || fields.substr(close + 2, 1) == "Z";
}

TEST(RunCapture, ProgramsThatNeverLetGoAreCutOff) {
  const struct {
    const char* mode;
    std::string expected;
  } cases[] = {
      {"hang", ""},       // output never ends: killed, nothing returned
      {"orphan", ""},     // a child of the program holds the output open
      {"flood", ""},      // more output than any IPA
      {"linger", "ipa"},  // output ended, the program did not: its output counts, then it is killed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    FakeMode mode(c.mode);
    const auto started = Clock::now();
    EXPECT_EQ(RunCapture({kFake, "text"}, kLimits), c.expected);
    // A generous bound: the point is that the call ends at all.
    EXPECT_LT(Clock::now() - started, 10s);
  }
}

TEST(RunCapture, KillsWhatTheProgramLeftBehind) {
  testing::TempDir dir;
  FakeMode mode("orphan");
  testing::setEnvironment("TALVOX_FAKE_PIDFILE", dir.path("pid").c_str());
  EXPECT_EQ(RunCapture({kFake, "text"}, kLimits), "");
  testing::unsetEnvironment("TALVOX_FAKE_PIDFILE");
  pid_t orphan = 0;
  std::ifstream(dir.path("pid")) >> orphan;
  ASSERT_GT(orphan, 0);
  const auto deadline = Clock::now() + 5s;
  while (!gone(orphan) && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(gone(orphan));
}

TEST(RunCapture, RealEspeak) {
  const std::string version = RunCapture({kEspeak, "--version"});
  EXPECT_NE(version.find("eSpeak NG"), std::string::npos) << version;
  // After "--" a text that looks like an option is spoken, not obeyed.
  EXPECT_EQ(trimEspeakOutput(RunCapture(espeakArguments(kEspeak, "en-us", "--version"))), "vˈɜːʒən");
  EXPECT_EQ(trimEspeakOutput(RunCapture(espeakArguments(kEspeak, "en-us", "Hello world"))), "həlˈoʊ wˈɜːld");
}

}  // namespace
}  // namespace talvox
