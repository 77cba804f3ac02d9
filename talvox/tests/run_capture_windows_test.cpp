// RunCapture with CreateProcessW: arguments through the quoted command line, the shared pipe, and the
// job object that cuts a program off together with everything it started.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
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

const std::string kFake = testing::testProgram(TALVOX_FAKE_ESPEAK_PATH);
const std::string kEspeak = testing::testProgram(TALVOX_ESPEAK_NG_PATH);

TEST(RunCapture, ArgumentsArriveUnchangedWithoutAShell) {
  testing::TempDir dir;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path(""));
  FakeMode mode("args");
  std::vector<std::string> texts(std::begin(kAwkwardTexts), std::end(kAwkwardTexts));
  texts.push_back("Cleared to land, runway 2-7 \xE2\x9C\x88 \xC3\xA9t\xC3\xA9");  // beyond the code page
  texts.push_back("%PATH% ^& | > out.txt");  // cmd.exe's specials, which no shell sees here
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const auto argv = espeakArguments(kFake, "-q \"voice\"", text);
    const auto echoed = decodeArguments(RunCapture(argv));
    EXPECT_EQ(echoed, (std::vector<std::string>{"-v", "-q \"voice\"", "--ipa", "-q", "--", text}));
  }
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
  const std::string notAProgram = dir.write("espeak-ng.exe", std::string("eSpeak NG\r\n"));
  // The exact file, never the same name with ".exe" added or found elsewhere.
  const std::string withoutSuffix = kFake.substr(0, kFake.size() - 4);
  EXPECT_EQ(RunCapture({dir.path("missing.exe"), "--version"}), "");
  EXPECT_EQ(RunCapture({dir.path(""), "--version"}), "");
  EXPECT_EQ(RunCapture({notAProgram, "--version"}), "");
  EXPECT_EQ(RunCapture({withoutSuffix, "--version"}), "");
  EXPECT_EQ(RunCapture({"talvox_fake_espeak.exe", "--version"}), "");  // not in the current folder
  EXPECT_EQ(RunCapture({}), "");
}

bool gone(DWORD pid) {
  HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (process == nullptr) return true;
  const bool ended = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  ::CloseHandle(process);
  return ended;
}

// Wine gives a program started without a console window a console host process of its own, which
// holds a copy of the program's output until the program ends: there, a program that closes its
// output and lingers is cut off at the read limit instead.
bool underWine() {
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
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
      {"linger", underWine() ? "" : "ipa"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    FakeMode mode(c.mode);
    const auto started = Clock::now();
    EXPECT_EQ(RunCapture({kFake, "text"}, kLimits), c.expected);
    EXPECT_LT(Clock::now() - started, 20s);
  }
}

TEST(RunCapture, KillsWhatTheProgramLeftBehind) {
  testing::TempDir dir;
  FakeMode mode("orphan");
  testing::setEnvironment("TALVOX_FAKE_PIDFILE", dir.path("pid").c_str());
  EXPECT_EQ(RunCapture({kFake, "text"}, kLimits), "");
  testing::unsetEnvironment("TALVOX_FAKE_PIDFILE");
  DWORD orphan = 0;
  std::ifstream(dir.path("pid")) >> orphan;
  ASSERT_GT(orphan, 0U);
  const auto deadline = Clock::now() + 5s;
  while (!gone(orphan) && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(gone(orphan));
}

TEST(RunCapture, RealEspeak) {
  const std::string version = RunCapture({kEspeak, "--version"});
  EXPECT_NE(version.find("eSpeak NG"), std::string::npos) << version;
  EXPECT_EQ(trimEspeakOutput(RunCapture(espeakArguments(kEspeak, "en-us", "--version"))), "vˈɜːʒən");
  EXPECT_EQ(trimEspeakOutput(RunCapture(espeakArguments(kEspeak, "en-us", "Hello \"world\""))),
            "həlˈoʊ wˈɜːld");
}

}  // namespace
}  // namespace talvox
