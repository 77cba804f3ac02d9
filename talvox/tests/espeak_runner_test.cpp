#include "espeak_runner.h"

#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "debug_log.h"
#include "phonemizer.h"
#include "support/lexicon_fixture.h"

namespace talvox {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kFake = TALVOX_FAKE_ESPEAK_PATH;
const std::string kEspeak = TALVOX_ESPEAK_NG_PATH;
// Short enough to keep the runs that must be cut off quick, long enough for a program to start on a
// loaded machine (or under a sanitizer).
const CaptureLimits kLimits{2s, 1 << 20};

// Chooses what the fake program does (see support/fake_espeak.cpp) for as long as it lives.
class FakeMode {
 public:
  explicit FakeMode(const char* mode) { ::setenv("TALVOX_FAKE_ESPEAK", mode, 1); }
  ~FakeMode() { ::unsetenv("TALVOX_FAKE_ESPEAK"); }
  FakeMode(const FakeMode&) = delete;
  FakeMode& operator=(const FakeMode&) = delete;
};

// The Windows rules for splitting a command line, as the C runtime of the started program applies them.
std::vector<std::string> splitWindowsCommandLine(std::string_view line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) return args;
    std::string arg;
    bool quoted = false;
    while (i < line.size()) {
      const char c = line[i];
      if (c == '\\') {
        std::size_t run = 0;
        while (i < line.size() && line[i] == '\\') ++run, ++i;
        if (i < line.size() && line[i] == '"') {
          arg.append(run / 2, '\\');
          if (run % 2 == 1) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(run, '\\');
        }
      } else if (c == '"') {
        quoted = !quoted;
        ++i;
      } else if ((c == ' ' || c == '\t') && !quoted) {
        break;
      } else {
        arg += c;
        ++i;
      }
    }
    args.push_back(arg);
  }
}

// The fake's "args" answer: each argument as "<length>:<bytes>;".
std::vector<std::string> decodeArguments(std::string_view out) {
  std::vector<std::string> args;
  while (!out.empty()) {
    const std::size_t colon = out.find(':');
    const std::size_t length = std::stoul(std::string(out.substr(0, colon)));
    args.emplace_back(out.substr(colon + 1, length));
    out.remove_prefix(colon + 1 + length + 1);
  }
  return args;
}

const std::string kAwkwardTexts[] = {
    "say \"hi\"",
    "ends in a backslash\\",
    "slash before quote\\\"x",
    "two\\\\\"three\\\\\\",
    "-v en-gb --version",
    "--",
    "",
    "$(touch pwned) `touch pwned`; rm -rf / | cat > out & exit",
    "'single' and \"double\" \t tab\nnew line",
    "C:\\path\\to\\",
    "\"",
};

TEST(WindowsQuoting, KnownForms) {
  EXPECT_EQ(quoteWindowsArgument("say \"hi\""), R"("say \"hi\"")");
  EXPECT_EQ(quoteWindowsArgument("a\\"), R"("a\\")");
  EXPECT_EQ(quoteWindowsArgument("a\\\"b"), R"("a\\\"b")");
  EXPECT_EQ(quoteWindowsArgument("a\\b\\\\c"), R"("a\b\\c")");
  EXPECT_EQ(quoteWindowsArgument(""), R"("")");
  EXPECT_EQ(espeakWindowsCommandLine("C:\\eSpeak NG\\espeak-ng.exe", "en-us", "Hello"),
            R"("C:\eSpeak NG\espeak-ng.exe" -v "en-us" --ipa -q -- "Hello")");
}

TEST(WindowsQuoting, EveryTextComesBackAsOneUnchangedArgument) {
  for (const std::string& text : kAwkwardTexts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(splitWindowsCommandLine(quoteWindowsArgument(text)), std::vector<std::string>{text});
    const auto args =
        splitWindowsCommandLine(espeakWindowsCommandLine("C:\\eSpeak\\espeak-ng.exe", "en\\\"x", text));
    EXPECT_EQ(args, (std::vector<std::string>{"C:\\eSpeak\\espeak-ng.exe", "-v", "en\\\"x", "--ipa", "-q",
                                              "--", text}));
  }
}

TEST(TrimEspeakOutput, BothEnds) {
  EXPECT_EQ(trimEspeakOutput("\n həlˈoʊ \n"), "həlˈoʊ");
  EXPECT_EQ(trimEspeakOutput("\r\n a\nb \r\n"), "a\nb");
  EXPECT_EQ(trimEspeakOutput("\t a \t"), "\t a \t");
  EXPECT_EQ(trimEspeakOutput(" \n\r "), "");
}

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
  ::setenv("TALVOX_FAKE_PIDFILE", dir.path("pid").c_str(), 1);
  EXPECT_EQ(RunCapture({kFake, "text"}, kLimits), "");
  ::unsetenv("TALVOX_FAKE_PIDFILE");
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

class EspeakMode : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto bytes = testing::binaryLexicon({{"hello", "hɛlˈoʊ-lexicon"}});
    lexicon = bytes;
    ASSERT_TRUE(phonemizer.LoadLexiconBinary(lexicon.data(), lexicon.size()));
    phonemizer.setCaptureLimits(kLimits);
  }
  std::vector<std::uint8_t> lexicon;
  Phonemizer phonemizer;
};

TEST_F(EspeakMode, EnableChecksTheProgram) {
  testing::TempDir dir;
  const struct {
    const char* mode;
    std::string path;
    const char* message;
  } failures[] = {
      {"ok", dir.path("missing-espeak"), "[Phonemizer] espeak-ng not found at path\n"},
      {"wrong-version", kFake, "[Phonemizer] espeak-ng test failed\n"},
      {"short", kFake, "[Phonemizer] espeak-ng test failed\n"},
      {"crash", dir.path(""), "[Phonemizer] espeak-ng test failed\n"},  // exists, cannot run
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.mode);
    FakeMode mode(f.mode);
    DebugCapture capture;
    EXPECT_FALSE(phonemizer.EnableEspeak(f.path, "en-us"));
    EXPECT_EQ(capture.messages(), std::vector<std::string>{f.message});
    EXPECT_FALSE(phonemizer.espeakMode());
    EXPECT_EQ(phonemizer.espeakPath(), "");
    EXPECT_EQ(phonemizer.espeakVoice(), "en-us");
  }
}

TEST_F(EspeakMode, AFailureKeepsTheEarlierSettings) {
  FakeMode mode("ok");
  ASSERT_TRUE(phonemizer.EnableEspeak(kFake, "en-gb-x-rp"));
  {
    FakeMode wrong("wrong-version");
    EXPECT_FALSE(phonemizer.EnableEspeak(kEspeak + "-missing", "en-us"));
    EXPECT_FALSE(phonemizer.EnableEspeak(kFake, "en-us"));
  }
  EXPECT_TRUE(phonemizer.espeakMode());
  EXPECT_EQ(phonemizer.espeakPath(), kFake);
  EXPECT_EQ(phonemizer.espeakVoice(), "en-gb-x-rp");
}

TEST_F(EspeakMode, OutputIsTrimmedAndReturnedAsItIs) {
  FakeMode mode("ok");
  DebugCapture capture;
  ASSERT_TRUE(phonemizer.EnableEspeak(kFake, "en-us"));
  EXPECT_EQ(capture.messages(), std::vector<std::string>{"[Phonemizer] espeak-ng mode enabled\n"});
  EXPECT_EQ(phonemizer.PhonemizeText("Hello"), "həlˈoʊ");
}

TEST_F(EspeakMode, FailingRunsFallBackToTheLexiconSilently) {
  FakeMode ok("ok");
  ASSERT_TRUE(phonemizer.EnableEspeak(kFake, "en-us"));
  for (const char* failure : {"crash", "hang", "flood"}) {
    SCOPED_TRACE(failure);
    FakeMode mode(failure);
    DebugCapture capture;
    EXPECT_EQ(phonemizer.PhonemizeText("Hello"), "hɛlˈoʊ-lexicon");
    EXPECT_TRUE(capture.messages().empty());
  }
}

TEST_F(EspeakMode, ProgramRemovedAfterwards) {
  testing::TempDir dir;
  const std::string copy = dir.path("espeak-ng");
  std::filesystem::copy_file(kFake, copy);
  std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
  FakeMode mode("ok");
  ASSERT_TRUE(phonemizer.EnableEspeak(copy, "en-us"));
  std::filesystem::remove(copy);
  DebugCapture capture;
  EXPECT_EQ(phonemizer.PhonemizeText("Hello"), "hɛlˈoʊ-lexicon");
  EXPECT_TRUE(capture.messages().empty());
}

TEST_F(EspeakMode, GarbageIsPassedOnNotParsed) {
  FakeMode ok("ok");
  ASSERT_TRUE(phonemizer.EnableEspeak(kFake, "en-us"));
  FakeMode mode("garbage");
  const std::string ipa = phonemizer.PhonemizeText("Hello");
  EXPECT_FALSE(ipa.empty());
  EXPECT_LE(ipa.size(), std::size_t{1} << 20);
  EXPECT_EQ(ipa.find('\0'), std::string::npos);
}

TEST_F(EspeakMode, RealEspeak) {
  DebugCapture capture;
  ASSERT_TRUE(phonemizer.EnableEspeak(kEspeak, "en-us"));
  EXPECT_EQ(phonemizer.PhonemizeText("Hello world"), "həlˈoʊ wˈɜːld");
  EXPECT_EQ(phonemizer.PhonemizeText("-x"), "ˈɛks");
}

}  // namespace
}  // namespace talvox
