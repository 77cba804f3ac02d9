// RunCapture: arguments passed without a shell, the shared pipe, and the limits that cut a program
// off together with everything it started (posix_spawn and a process group; CreateProcessW and a
// job object).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "espeak_runner.h"
#include "support/espeak_cases.h"
#include "support/lexicon_fixture.h"
#include "support/run_capture_platform.h"
#include "support/test_programs.h"

namespace talvox {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::decodeArguments;
using testing::FakeMode;
using testing::kAwkwardTexts;
using testing::kLimits;
using testing::kProgramSuffix;

const std::string kFake = testing::testProgram(TALVOX_FAKE_ESPEAK_PATH);
const std::string kEspeak = testing::testProgram(TALVOX_ESPEAK_NG_PATH);

TEST(RunCapture, ArgumentsArriveUnchangedWithoutAShell) {
  testing::TempDir dir;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path(""));
  FakeMode mode("args");
  std::vector<std::string> texts(std::begin(kAwkwardTexts), std::end(kAwkwardTexts));
  texts.emplace_back("Cleared to land, runway 2-7 \xE2\x9C\x88 \xC3\xA9t\xC3\xA9");  // beyond a code page
  texts.emplace_back("%PATH% ^& | > out.txt");  // cmd.exe's specials, which no shell sees here
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const auto argv = espeakArguments(kFake, "-q \"voice\"", text);
    const auto echoed = decodeArguments(RunCapture(argv));
    EXPECT_EQ(echoed, (std::vector<std::string>{"-v", "-q \"voice\"", "--ipa", "-q", "--", text}));
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path("pwned")));
  EXPECT_FALSE(std::filesystem::exists(dir.path("out.txt")));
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
  std::vector<std::string> unstartable = testing::platformUnstartable(kFake);
  unstartable.push_back(dir.path("missing") + kProgramSuffix);
  unstartable.push_back(dir.path(""));
  // A file with a program's name that is none: a script without the right to run, a text.
  unstartable.push_back(
      dir.write(std::string("espeak-ng") + kProgramSuffix, std::string("#!/bin/sh\necho eSpeak NG\n")));
  // Not searched for in the current folder or anywhere else.
  unstartable.push_back(std::string("talvox_fake_espeak") + kProgramSuffix);
  for (const std::string& program : unstartable) EXPECT_EQ(RunCapture({program, "--version"}), "") << program;
  EXPECT_EQ(RunCapture({}), "");
}

TEST(RunCapture, ProgramsThatNeverLetGoAreCutOff) {
  const struct {
    const char* mode;
    std::string expected;
  } cases[] = {
      {"hang", ""},    // output never ends: killed, nothing returned
      {"orphan", ""},  // a child of the program holds the output open
      {"flood", ""},   // more output than any IPA
      // output ended, the program did not: its output counts, then it is killed
      {"linger", testing::lingeringOutputArrives() ? "ipa" : ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    FakeMode mode(c.mode);
    const auto started = Clock::now();
    EXPECT_EQ(RunCapture({kFake, "text"}, kLimits), c.expected);
    // A generous bound: the point is that the call ends at all.
    EXPECT_LT(Clock::now() - started, 20s);
  }
}

TEST(RunCapture, KillsWhatTheProgramLeftBehind) {
  testing::TempDir dir;
  FakeMode mode("orphan");
  testing::setEnvironment("TALVOX_FAKE_PIDFILE", dir.path("pid").c_str());
  EXPECT_EQ(RunCapture({kFake, "text"}, kLimits), "");
  testing::unsetEnvironment("TALVOX_FAKE_PIDFILE");
  std::int64_t orphan = 0;
  std::ifstream(dir.path("pid")) >> orphan;
  ASSERT_GT(orphan, 0);
  const auto deadline = Clock::now() + 5s;
  while (!testing::processGone(orphan) && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(testing::processGone(orphan));
}

TEST(RunCapture, RealEspeak) {
  const std::string version = RunCapture({kEspeak, "--version"});
  EXPECT_NE(version.find("eSpeak NG"), std::string::npos) << version;
  // After "--" a text that looks like an option is spoken, not obeyed.
  EXPECT_EQ(trimEspeakOutput(RunCapture(espeakArguments(kEspeak, "en-us", "--version"))), "vˈɜːʒən");
  EXPECT_EQ(trimEspeakOutput(RunCapture(espeakArguments(kEspeak, "en-us", "Hello \"world\""))),
            "həlˈoʊ wˈɜːld");
}

}  // namespace
}  // namespace talvox
