// The platform-neutral half of the eSpeak runner and the phonemizer's eSpeak mode, against the fake
// program and the real eSpeak NG. RunCapture's own tests are run_capture_*_test.cpp.
#include "espeak_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "debug_log.h"
#include "phonemizer.h"
#include "support/espeak_cases.h"
#include "support/lexicon_fixture.h"
#include "support/test_programs.h"

namespace talvox {
namespace {

using testing::FakeMode;
using testing::kAwkwardTexts;
using testing::kLimits;

const std::string kFake = testing::testProgram(TALVOX_FAKE_ESPEAK_PATH);
const std::string kEspeak = testing::testProgram(TALVOX_ESPEAK_NG_PATH);

// The Windows rules for splitting a command line, as the C runtime of the started program applies them.
std::vector<std::string> splitWindowsCommandLine(std::string_view line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // Blanks were skipped just before, so trailing ones do not produce an extra empty argument.
    if (i == line.size()) return args;
    std::string arg;
    // Quotes only switch this state and are not copied; while it is set, blanks belong to the
    // argument.
    bool quoted = false;
    while (i < line.size()) {
      const char c = line[i];
      if (c == '\\') {
        std::size_t run = 0;
        while (i < line.size() && line[i] == '\\') ++run, ++i;
        // Backslashes are special only in front of a quote, where each pair stands for one. Three
        // and a quote give one backslash and a literal quote; two and a quote give one backslash,
        // and the quote is left for the next turn to toggle the state.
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
    // Stored even when empty, so a bare pair of quotes counts as an argument.
    args.push_back(arg);
  }
}

TEST(WindowsQuoting, KnownForms) {
  EXPECT_EQ(quoteWindowsArgument("say \"hi\""), R"("say \"hi\"")");
  // The final backslash is doubled, since a single one would escape the closing quote.
  EXPECT_EQ(quoteWindowsArgument("a\\"), R"("a\\")");
  // The input has one backslash before the quote: it becomes two, and a third escapes the quote
  // itself.
  EXPECT_EQ(quoteWindowsArgument("a\\\"b"), R"("a\\\"b")");
  EXPECT_EQ(quoteWindowsArgument("a\\b\\\\c"), R"("a\b\\c")");
  // Without the quotes an empty text would vanish from the command line.
  EXPECT_EQ(quoteWindowsArgument(""), R"("")");
  EXPECT_EQ(windowsCommandLine(espeakArguments("C:\\eSpeak NG\\espeak-ng.exe", "en-us", "Hello")),
            R"("C:\eSpeak NG\espeak-ng.exe" "-v" "en-us" "--ipa" "-q" "--" "Hello")");
  EXPECT_EQ(windowsCommandLine({"C:\\espeak-ng.exe", "--version"}), R"("C:\espeak-ng.exe" "--version")");
}

TEST(WindowsQuoting, EveryTextComesBackAsOneUnchangedArgument) {
  for (const std::string& text : kAwkwardTexts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(splitWindowsCommandLine(quoteWindowsArgument(text)), std::vector<std::string>{text});
    // The voice holds a backslash and a quote as well, so quoting is checked in the middle of a
    // whole command line and not just on the text at its end.
    const auto args = splitWindowsCommandLine(
        windowsCommandLine(espeakArguments("C:\\eSpeak\\espeak-ng.exe", "en\\\"x", text)));
    EXPECT_EQ(args, (std::vector<std::string>{"C:\\eSpeak\\espeak-ng.exe", "-v", "en\\\"x", "--ipa", "-q",
                                              "--", text}));
  }
}

TEST(TrimEspeakOutput, BothEnds) {
  EXPECT_EQ(trimEspeakOutput("\n həlˈoʊ \n"), "həlˈoʊ");
  EXPECT_EQ(trimEspeakOutput("\r\n a\nb \r\n"), "a\nb");
  // Tabs are kept: only spaces, carriage returns and line feeds are trimmed, and only at the ends.
  EXPECT_EQ(trimEspeakOutput("\t a \t"), "\t a \t");
  EXPECT_EQ(trimEspeakOutput(" \n\r "), "");
}

// The lexicon's single entry carries a "-lexicon" suffix that eSpeak would not print, so an answer
// for "Hello" shows which of the two sources produced it.
class EspeakMode : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto bytes = testing::binaryLexicon({{"hello", "hɛlˈoʊ-lexicon"}});
    lexicon = bytes;
    ASSERT_TRUE(phonemizer.LoadLexiconBinary(lexicon.data(), lexicon.size()));
    phonemizer.setCaptureLimits(kLimits);
  }
  // Declared before the phonemizer, so these bytes are destroyed after it.
  std::vector<std::uint8_t> lexicon;
  Phonemizer phonemizer;
};

TEST_F(EspeakMode, EnableChecksTheProgram) {
  testing::TempDir dir;
  // The first row leaves the fake in its "ok" mode, so only the path can make it fail. The last
  // passes a directory, which gets past the existence check and fails when it is run.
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
  // The voice differs from the default "en-us", so a failed call that overwrote or reset it would
  // show.
  ASSERT_TRUE(phonemizer.EnableEspeak(kFake, "en-gb-x-rp"));
  {
    FakeMode wrong("wrong-version");
    // The two calls fail at different stages: the first finds no program, the second finds one
    // that does not pass its test.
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
  // Enabling runs the program as a test, so the fake must behave here; the modes in the loop then
  // break only the later runs.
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
  // A private copy is deleted, so the fake that the other tests share stays in place.
  const std::string copy = dir.path(std::string("espeak-ng") + testing::kProgramSuffix);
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
  // The bound is 1,048,576 bytes.
  EXPECT_LE(ipa.size(), std::size_t{1} << 20);
  // A zero byte would end the text early for callers that read the IPA as a C string.
  EXPECT_EQ(ipa.find('\0'), std::string::npos);
}

TEST_F(EspeakMode, RealEspeak) {
  DebugCapture capture;
  ASSERT_TRUE(phonemizer.EnableEspeak(kEspeak, "en-us"));
  EXPECT_EQ(phonemizer.PhonemizeText("Hello world"), "həlˈoʊ wˈɜːld");
  // The "--" argument ends the options, so a text that begins with a dash is spoken and not parsed
  // as one.
  EXPECT_EQ(phonemizer.PhonemizeText("-x"), "ˈɛks");
}

}  // namespace
}  // namespace talvox
