// The platform-neutral half of the eSpeak runner and the phonemizer's eSpeak mode, against the fake
// program and the real eSpeak NG. RunCapture's own tests are run_capture_*_test.cpp.
#include "espeak_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "debug_log.h"
#include "espeak_phonemizer.h"
#include "phonemizer.h"
#include "resources.h"
#include "support/espeak_cases.h"
#include "support/lexicon_fixture.h"
#include "support/test_programs.h"
#include "synthesis.h"

namespace talvox {
namespace {

using testing::FakeMode;
using testing::kAwkwardTexts;
using testing::kLimits;

// Tests that need a chosen failure run kFake, whose behaviour a FakeMode selects; kEspeak is for
// the tests that check real pronunciations.
const std::string kFake = testing::testProgram(TALVOX_FAKE_ESPEAK_PATH);
const std::string kEspeak = testing::testProgram(TALVOX_ESPEAK_NG_PATH);

// The Windows rules for splitting a command line, as the C runtime of the started program applies them.
std::vector<std::string> splitWindowsCommandLine(std::string_view line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // The only way out, reached between arguments, so trailing blanks add no empty argument at the
    // end.
    if (i == line.size()) return args;
    std::string arg;
    bool quoted = false;
    // One argument goes on until an unquoted blank or the end of the line. Quotes may open and
    // close several times inside it.
    while (i < line.size()) {
      const char c = line[i];
      if (c == '\\') {
        // A run of backslashes has to be counted whole, because its meaning depends on whether a
        // quote follows it.
        std::size_t run = 0;
        while (i < line.size() && line[i] == '\\') ++run, ++i;
        if (i < line.size() && line[i] == '"') {
          // Before a quote, each pair of backslashes stands for one. With three, 3 / 2 = 1
          // backslash is kept and the odd one makes the quote a literal character. With two, one
          // backslash is kept and the quote is left unread, so the next round takes it as a
          // delimiter.
          arg.append(run / 2, '\\');
          if (run % 2 == 1) {
            arg += '"';
            ++i;
          }
        } else {
          // Away from a quote backslashes are ordinary characters, which is why the separators in
          // C:\eSpeak need no doubling.
          arg.append(run, '\\');
        }
      } else if (c == '"') {
        // A delimiting quote only switches the state and adds nothing to the argument.
        quoted = !quoted;
        ++i;
      } else if ((c == ' ' || c == '\t') && !quoted) {
        break;
      } else {
        arg += c;
        ++i;
      }
    }
    // Pushed even when empty: a pair of quotes with nothing between them is one empty argument,
    // not none.
    args.push_back(arg);
  }
}

TEST(WindowsQuoting, KnownForms) {
  EXPECT_EQ(quoteWindowsArgument("say \"hi\""), R"("say \"hi\"")");
  // The trailing backslash is doubled, since a single one would escape the closing quote and the
  // argument would run on into the next.
  EXPECT_EQ(quoteWindowsArgument("a\\"), R"("a\\")");
  // The text has one backslash before a quote. The backslash is doubled and one more escapes the
  // quote, which gives three.
  EXPECT_EQ(quoteWindowsArgument("a\\\"b"), R"("a\\\"b")");
  EXPECT_EQ(quoteWindowsArgument("a\\b\\\\c"), R"("a\b\\c")");
  // Without the quotes an empty argument would vanish from the command line and the ones after it
  // would move up.
  EXPECT_EQ(quoteWindowsArgument(""), R"("")");
  // Each argument is quoted, even one without blanks. The "--" comes right before the text, so
  // that a text starting with a dash is not read as an option.
  EXPECT_EQ(windowsCommandLine(espeakArguments("C:\\eSpeak NG\\espeak-ng.exe", "en-us", "Hello")),
            R"("C:\eSpeak NG\espeak-ng.exe" "-v" "en-us" "--ipa" "-q" "--" "Hello")");
  EXPECT_EQ(windowsCommandLine({"C:\\espeak-ng.exe", "--version"}), R"("C:\espeak-ng.exe" "--version")");
}

// A round trip: what the quoting builds, the splitter above must take apart into the same strings,
// both for a lone argument and within a full command line.
TEST(WindowsQuoting, EveryTextComesBackAsOneUnchangedArgument) {
  for (const std::string& text : kAwkwardTexts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(splitWindowsCommandLine(quoteWindowsArgument(text)), std::vector<std::string>{text});
    // The voice holds a backslash and a quote as well, so an error in quoting it would shift or
    // join the arguments after it.
    const auto args = splitWindowsCommandLine(
        windowsCommandLine(espeakArguments("C:\\eSpeak\\espeak-ng.exe", "en\\\"x", text)));
    EXPECT_EQ(args, (std::vector<std::string>{"C:\\eSpeak\\espeak-ng.exe", "-v", "en\\\"x", "--ipa", "-q",
                                              "--", text}));
  }
}

// Spaces, carriage returns and line feeds go from both ends, while a line break inside stays. A
// tab is not trimmed and also shields the space behind it, so the third text comes back unchanged.
TEST(TrimEspeakOutput, BothEnds) {
  EXPECT_EQ(trimEspeakOutput("\n həlˈoʊ \n"), "həlˈoʊ");
  EXPECT_EQ(trimEspeakOutput("\r\n a\nb \r\n"), "a\nb");
  EXPECT_EQ(trimEspeakOutput("\t a \t"), "\t a \t");
  EXPECT_EQ(trimEspeakOutput(" \n\r "), "");
}

// Blank lines at the start and end of the output are dropped, but one in the middle is kept as an
// empty entry, because the position of a line tells which clause it belongs to. Output of blanks
// alone gives no lines at all, not one empty line.
TEST(EspeakOutputLines, OneLineEachTrimmedBlankLinesInside) {
  const struct {
    std::string_view output;
    std::vector<std::string_view> lines;
  } cases[] = {
      {" \n həlˈoʊ \n", {"həlˈoʊ"}},
      {"klˈiəd tə lˈand\r\nwˈɪnd \r\n", {"klˈiəd tə lˈand", "wˈɪnd"}},  // as a Windows build prints
      {"a\n\nb\n", {"a", "", "b"}},  // a clause it had nothing to say for keeps its place
      {"\t a\n", {"\t a"}},
      {" \r\n \n", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(espeakOutputLines(c.output), c.lines) << c.output;
}

// The two parts of an EspeakClause that the table below compares, with the equality that EXPECT_EQ
// needs.
struct Clause {
  std::string_view text, marks;
  bool operator==(const Clause&) const = default;
};
// gtest prints the elements of a differing vector through this, for example {what?!|?!}.
std::ostream& operator<<(std::ostream& out, const Clause& c) {
  return out << "{" << c.text << "|" << c.marks << "}";
}

// A clause's text keeps its closing marks and the marks field repeats them; it is empty where a
// dash or the end of the text closes the clause. A mark needs a blank, a closing quote or bracket,
// or the end of the text after it, so the comma in 5,000 and the point in 124.85 end nothing.
// Before a lower-case word two full stops do not end a clause, but three do.
TEST(EspeakClauses, WhereTheProgramEndsThem) {
  const struct {
    std::string_view text;
    std::vector<Clause> clauses;
  } cases[] = {
      {"Cleared to land, wind 270 at 10.", {{"Cleared to land,", ","}, {"wind 270 at 10.", "."}}},
      {"Contact tower on 124.85!", {{"Contact tower on 124.85!", "!"}}},  // no blank after the point
      {"5,000 ft; climb: now", {{"5,000 ft;", ";"}, {"climb:", ":"}, {"now", ""}}},
      {"wait... what?! ok", {{"wait...", "..."}, {"what?!", "?!"}, {"ok", ""}}},
      // A full stop before a lower-case word is an abbreviation's; before anything else, or with a
      // line break or a closing quote between, it ends the clause.
      {"at 5 p.m. today, e.g. this", {{"at 5 p.m. today,", ","}, {"e.g. this", ""}}},
      {"Mr. Jones. 5 left", {{"Mr.", "."}, {"Jones.", "."}, {"5 left", ""}}},
      {"Hi.\nthere", {{"Hi.", "."}, {"there", ""}}},
      {"Roger.. wilco", {{"Roger.. wilco", ""}}},
      {"one... two", {{"one...", "..."}, {"two", ""}}},
      {"He said \"Stop.\" then (go,) now", {{"He said \"Stop.\"", "."}, {"then (go,)", ","}, {"now", ""}}},
      {"Descend \u2013 now \u2014 then", {{"Descend \u2013", ""}, {"now \u2014", ""}, {"then", ""}}},
      {"a\u2014b -- c - d", {{"a\u2014b -- c - d", ""}}},  // no dash of its own without spaces around it
      // Marks with no words before them end nothing of their own.
      {"  , hello , , world .  ", {{"hello ,", ","}, {"world .", "."}}},
      {"...", {}},
      {" \t\n", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    std::vector<Clause> clauses;
    for (const EspeakClause& e : espeakClauses(c.text)) clauses.push_back({e.text, e.marks});
    EXPECT_EQ(clauses, c.clauses) << c.text;
  }
}

// The lexicon's only word has a pronunciation ending in "-lexicon", which the program does not
// print, so the result of PhonemizeText shows which of the two ways produced it.
class EspeakMode : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto bytes = testing::binaryLexicon({{"hello", "hɛlˈoʊ-lexicon"}});
    // The bytes are a member declared before the phonemizer, so they are destroyed after it and
    // the pointer passed on stays valid for the whole test.
    lexicon = bytes;
    ASSERT_TRUE(phonemizer.LoadLexiconBinary(lexicon.data(), lexicon.size()));
    // Set before a test starts the program, so that the hang and flood modes run under these
    // limits too.
    phonemizer.setCaptureLimits(kLimits);
  }
  std::vector<std::uint8_t> lexicon;
  Phonemizer phonemizer;
};

// Two checks with a message each: the path must exist, then a trial run must succeed. The first
// row uses the mode "ok", so only the missing path can make it fail. Each failure must leave the
// mode off and the path empty, also for the next row, which uses the same phonemizer.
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
  // A voice other than the "en-us" of the failing calls below, so that a setting overwritten by
  // one of them would show.
  ASSERT_TRUE(phonemizer.EnableEspeak(kFake, "en-gb-x-rp"));
  {
    FakeMode wrong("wrong-version");
    // One failure for each check: a path that does not exist, then a program that exists but fails
    // its trial run.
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
  // Enabling runs the program, so it has to happen in the mode "ok", before a failing mode is set.
  ASSERT_TRUE(phonemizer.EnableEspeak(kFake, "en-us"));
  for (const char* failure : {"crash", "hang", "flood"}) {
    SCOPED_TRACE(failure);
    FakeMode mode(failure);
    // Begun after enabling, so the "mode enabled" message is not in it and an empty list means the
    // fallback itself wrote nothing.
    DebugCapture capture;
    EXPECT_EQ(phonemizer.PhonemizeText("Hello"), "hɛlˈoʊ-lexicon");
    EXPECT_TRUE(capture.messages().empty());
  }
}

TEST_F(EspeakMode, ProgramRemovedAfterwards) {
  testing::TempDir dir;
  // A copy, because the test deletes the program and the other tests still need the original.
  const std::string copy = dir.path(std::string("espeak-ng") + testing::kProgramSuffix);
  std::filesystem::copy_file(kFake, copy);
  std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
  FakeMode mode("ok");
  ASSERT_TRUE(phonemizer.EnableEspeak(copy, "en-us"));
  // The path was good when the mode was enabled; a later run that cannot start must end in the
  // lexicon like a run that fails.
  std::filesystem::remove(copy);
  DebugCapture capture;
  EXPECT_EQ(phonemizer.PhonemizeText("Hello"), "hɛlˈoʊ-lexicon");
  EXPECT_TRUE(capture.messages().empty());
}

// Only the form of the result is checked, not its symbols: some text, at most 1,048,576 bytes,
// with no null character or line break in it.
TEST_F(EspeakMode, GarbageIsPassedOnNotParsed) {
  FakeMode ok("ok");
  ASSERT_TRUE(phonemizer.EnableEspeak(kFake, "en-us"));
  FakeMode mode("garbage");
  const std::string ipa = phonemizer.PhonemizeText("Hello");
  EXPECT_FALSE(ipa.empty());
  EXPECT_LE(ipa.size(), std::size_t{1} << 20);
  EXPECT_EQ(ipa.find('\0'), std::string::npos);
  EXPECT_EQ(ipa.find('\n'), std::string::npos);
}

TEST_F(EspeakMode, RealEspeak) {
  DebugCapture capture;
  ASSERT_TRUE(phonemizer.EnableEspeak(kEspeak, "en-us"));
  EXPECT_EQ(phonemizer.PhonemizeText("Hello world"), "həlˈoʊ wˈɜːld");
  // The text arrives after "--", so the program speaks the letter x and does not look for an
  // option of that name.
  EXPECT_EQ(phonemizer.PhonemizeText("-x"), "ˈɛks");
}

// The real program with the voices' own eSpeak voice and a built-in configuration's id map.
class RealEspeakClauses : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto lexicon = findResource(kLexiconAmerican);
    const auto config = findResource(kConfigAmerican);
    ASSERT_TRUE(phonemizer.LoadLexiconBinary(lexicon.data(), lexicon.size()));
    ASSERT_TRUE(phonemizer.ParsePhonemeIdMap({reinterpret_cast<const char*>(config.data()), config.size()}));
    // Takes up the message that enabling writes, and ends with SetUp, before a test begins a
    // capture of its own.
    DebugCapture quiet;
    ASSERT_TRUE(phonemizer.EnableEspeak(kEspeak, "en"));
  }
  // The marks whose ids are among `ids`, in order.
  static std::string marksOf(const Phonemizer& p, const std::vector<std::int64_t>& ids) {
    std::string marks;
    for (const std::int64_t id : ids) {
      for (const char mark : std::string_view(",.?!:;")) {
        // A mark is known by its first id in the map. at() throws if the map lacks one of the six
        // marks, so an incomplete map fails the test and is not mistaken for a text without marks.
        if (p.phonemeIdMap().at(std::string(1, mark)).at(0) == id) marks += mark;
      }
    }
    return marks;
  }
  Phonemizer phonemizer;
};

TEST_F(RealEspeakClauses, MarksComeBackWhereTheTextHadThemOnOneLine) {
  const struct {
    std::string_view text, ipa;
  } cases[] = {
      {"Cleared to land, wind two seven zero at one zero.",
       "klˈiəd tə lˈand, wˈɪnd tˈuː sˈɛvən zˈiəɹəʊ at wˈɒn zˈiəɹəʊ."},
      {"Contact tower on 124.85, good day!",
       "kˈɒntakt tˈaʊəɹ ˌɒn wˈɒnhˈʌndɹɪdən twˈɛnti fˈɔː pɔɪnt ˈeɪt fˈaɪv, ɡˈʊd dˈeɪ!"},
      {"Say again? Dr. Smith: wait; now.", "sˈeɪ ɐɡˈɛn? dˈɒktə. smˈɪθ: wˈeɪt; nˈaʊ."},
      {"wait... what?! ok", "wˈeɪt... wˈɒt?! ˌəʊkˈeɪ"},
      // The program's own reading of an abbreviation, which a run of its own would lose.
      {"at 5 p.m. today, e.g. this.", "at fˈaɪv pˌiːˈɛm tədˈeɪ, fˌɔːɹɛɡzˈampəl ðˈɪs."},
      {"He said \"Stop.\" Then go", "hiː sˈɛd stˈɒp. ðˈɛn ɡˈəʊ"},
      {"Descend \u2013 now, then level off.", "dɪsˈɛnd nˈaʊ, ðˈɛn lˈɛvəl ˈɒf."},
      // Lines that do not match the clauses: the program cuts "x...y" of its own, and takes the
      // full stop before "ñandu" for an abbreviation's.
      {"x...y, z.", "ˈɛks wˈaɪ, zˈɛd."},
      {"Go home. ñandu, ok", "ɡˌəʊ hˈəʊm. njˈanduː, ˌəʊkˈeɪ"},
      {"hello, ( , world", "həlˈəʊ, , wˈɜːld"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    DebugCapture capture;
    const std::string ipa = phonemizer.PhonemizeText(c.text);
    EXPECT_EQ(ipa, c.ipa);
    // The ids themselves are not needed; the call is made for the message it writes about a symbol
    // that has no id.
    phonemizer.PhonemesToIds(ipa);
    EXPECT_EQ(capture.messages(), std::vector<std::string>{});  // no "Missing phoneme: 0A"
  }
}

// What Talvox_TextToFile does with a text: each phrase phonemized on its own. Each phrase's ids carry
// the same marks, the end mark last, whichever way it was phonemized.
TEST_F(RealEspeakClauses, PhrasesCarryTheMarksOfLexiconMode) {
  const std::string text = "Delta one two three, cleared to land, runway two seven left. Say again? Wilco!";
  // EnableEspeak is not called on this one, so it phonemizes from the lexicon and serves as the
  // comparison.
  Phonemizer lexiconOnly;
  const auto lexicon = findResource(kLexiconAmerican);
  const auto config = findResource(kConfigAmerican);
  ASSERT_TRUE(lexiconOnly.LoadLexiconBinary(lexicon.data(), lexicon.size()));
  ASSERT_TRUE(lexiconOnly.ParsePhonemeIdMap({reinterpret_cast<const char*>(config.data()), config.size()}));
  const std::vector<Phrase> phrases = SplitPhrases(text);
  // Commas do not split phrases, so the first keeps both of its commas and its full stop, which
  // gives the expected ",,.".
  ASSERT_EQ(phrases.size(), 3U);
  const std::string_view expected[] = {",,.", "?", "!"};
  for (std::size_t i = 0; i < phrases.size(); ++i) {
    SCOPED_TRACE(phrases[i].text);
    const auto espeakIds = phonemizer.PhonemesToIds(phonemizer.PhonemizeText(phrases[i].text));
    const auto lexiconIds = lexiconOnly.PhonemesToIds(lexiconOnly.PhonemizeText(phrases[i].text));
    // Both modes are held to the same marks and not to the same ids, since their pronunciations
    // may differ.
    EXPECT_EQ(marksOf(phonemizer, espeakIds), expected[i]);
    EXPECT_EQ(marksOf(lexiconOnly, lexiconIds), expected[i]);
    // The end mark is the last phoneme, before the closing pad and end ids.
    ASSERT_GE(espeakIds.size(), 3U);
    // The last three ids are mark, pad and end, so the mark is at size() - 3. For the first phrase
    // it must be ".", the last character of ",,.". If another phoneme stood there, marksOf would
    // return an empty string and the comparison would fail.
    EXPECT_EQ(marksOf(phonemizer, {espeakIds[espeakIds.size() - 3]}),
              expected[i].substr(expected[i].size() - 1));
  }
}

}  // namespace
}  // namespace talvox
