// The text exports, built into this test with the core, so their debug output can be captured.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "debug_log.h"
#include "library_state.h"
#include "resources.h"
#include "support/lexicon_fixture.h"
#include "support/test_programs.h"
#include "talvox.h"

namespace talvox {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

const std::string kFake = testing::testProgram(TALVOX_FAKE_ESPEAK_PATH);
const std::string kEspeak = testing::testProgram(TALVOX_ESPEAK_NG_PATH);

// The IPA of `text`, or the export's code as text when it fails.
std::string ipa(const char* text) {
  // A negative result marks a failure, and the buffer is read only without one, because it starts
  // uninitialised. Zero is a success and gives an empty string. A reading of 512 bytes or more
  // would arrive cut, while `n` still gave its full length.
  char buffer[512];
  const int32_t n = Talvox_TextToIPA(text, buffer, sizeof buffer);
  return n < 0 ? "code " + std::to_string(n) : std::string(buffer);
}

// The phonemizer and the environment variable belong to the whole process, so the teardown clears
// both. A test that expects "code -1" at its start depends on that.
class Exports : public ::testing::Test {
 protected:
  void TearDown() override {
    shutdownPhonemizer();
    testing::unsetEnvironment("TALVOX_FAKE_ESPEAK");
  }
  void useAmerican() {
    // ASSERT_EQ returns from the function it stands in, so a failure here ends this helper but not
    // the test that called it.
    ASSERT_EQ(Talvox_InitPhonemizerFromResource(kLexiconAmerican, kConfigAmerican), TALVOX_OK);
  }
};

TEST_F(Exports, InitFromResource) {
  // Only the low 16 bits of an id count: 1003 + 0x10000 is 66539 and 1008 - 0x10000 is -64528,
  // which come down to 1003 and 1008. In the failing rows 1004 is a configuration offered as a
  // dictionary, and 1006 is a dictionary offered as a configuration. The latter is found but holds
  // no id map, so its code differs from the one for the unknown id 9999.
  const struct {
    int32_t dictionary, config, code;
    const char* message;
  } cases[] = {
      {1003, 1004, TALVOX_OK, "[Talvox] Phonemizer initialized from resources.\n"},
      {1006, 1005, TALVOX_OK, "[Talvox] Phonemizer initialized from resources.\n"},
      {1003 + 0x10000, 1008 - 0x10000, TALVOX_OK, "[Talvox] Phonemizer initialized from resources.\n"},
      {1003, 9999, TALVOX_RESOURCE_CONFIG_MISSING, "[Talvox] Failed to load phoneme config resource.\n"},
      {9999, 1004, TALVOX_RESOURCE_DICTIONARY_FAILED,
       "[Talvox] Failed to load phoneme dictionary from resource.\n"},
      {1004, 1004, TALVOX_RESOURCE_DICTIONARY_FAILED,
       "[Talvox] Failed to load phoneme dictionary from resource.\n"},
      {1003, 1006, TALVOX_RESOURCE_ID_MAP_FAILED, "[Talvox] Failed to parse phoneme ID map from config.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.dictionary) + "/" + std::to_string(c.config));
    useAmerican();  // a good phonemizer in place: a failure must not leave it
    // The capture starts after useAmerican, whose own success message would otherwise come first
    // in the list.
    DebugCapture capture;
    EXPECT_EQ(Talvox_InitPhonemizerFromResource(c.dictionary, c.config), c.code);
    EXPECT_EQ(capture.messages(), Lines{c.message});
    if (c.code == TALVOX_OK) {
      EXPECT_NE(ipa("Hello"), "code -1");
    } else {
      EXPECT_EQ(ipa("Hello"), "code -1");
    }
  }
}

// Both built-in lexicons are in the notation the voices were trained on (eSpeak NG's "en"), whatever
// their word lists' spelling; the readings are the voices' own runtime's.
TEST_F(Exports, BuiltInLexiconsSpeakTheVoicesNotation) {
  // The first element spells out std::pair to give the list its type, and the second is converted
  // to it. Each initialisation replaces the phonemizer before it, so no shutdown is needed between
  // the two.
  for (const auto& [lexicon, config] :
       {std::pair{kLexiconAmerican, kConfigAmerican}, {kLexiconBritish, kConfigBritish}}) {
    ASSERT_EQ(Talvox_InitPhonemizerFromResource(lexicon, config), TALVOX_OK);
    EXPECT_EQ(ipa("Hello, world."), "həlˈəʊ, wˈɜːld.") << lexicon;
    EXPECT_EQ(ipa("Cleared to land, four United."), "klˈiəd tə lˈand, fˈɔː juːnˈaɪtɪd.") << lexicon;
  }
}

TEST_F(Exports, InitFromFile) {
  testing::TempDir dir;
  const std::string lexiconText = dir.write("lexicon.json", std::string(R"({"tower": "tˈaʊɚ"})"));
  const std::string lexiconBinary = dir.write("lexicon.bin", testing::binaryLexicon({{"tower", "tˈaʊɚ"}}));
  auto cut = testing::binaryLexicon({{"tower", "tˈaʊɚ"}});
  // The pronunciation is 8 bytes long and loses one, so its length field promises more than is
  // left and the load must fail.
  cut.pop_back();
  const std::string lexiconCut = dir.write("cut.bin", cut);
  const std::string config = dir.write("voice.json", std::string(R"({"phoneme_id_map": {"t": [32]}})"));
  const std::string noMap = dir.write("nomap.json", std::string(R"({"speaker_id_map": {"t": [32]}})"));
  const std::string badEscape =
      dir.write("escape.json", std::string(R"({"phoneme_id_map": {"\uxyzw": [32]}})"));
  const std::string missing = dir.path("missing");
  const struct {
    std::string dictionary, config;
    int32_t code;
    Lines messages;
  } cases[] = {
      {lexiconText, config, TALVOX_OK, {"[Talvox] Phonemizer initialized from files.\n"}},
      {lexiconBinary, config, TALVOX_OK, {"[Talvox] Phonemizer initialized from files.\n"}},
      {missing, config, TALVOX_FILE_DICTIONARY_FAILED, {"[Talvox] Failed to load phoneme dictionary.\n"}},
      {lexiconCut, config, TALVOX_FILE_DICTIONARY_FAILED, {"[Talvox] Failed to load phoneme dictionary.\n"}},
      {lexiconText, missing, TALVOX_FILE_CONFIG_FAILED, {"[Talvox] Failed to load phoneme config.\n"}},
      {lexiconText, noMap, TALVOX_FILE_CONFIG_FAILED, {"[Talvox] Failed to load phoneme config.\n"}},
      {lexiconText, badEscape, TALVOX_UNEXPECTED, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dictionary + " " + c.config);
    useAmerican();
    DebugCapture capture;
    EXPECT_EQ(Talvox_InitPhonemizerFromFile(c.dictionary.c_str(), c.config.c_str()), c.code);
    EXPECT_EQ(capture.messages(), c.messages);
    // The configuration maps only "t", yet the whole reading comes out, because IPA text does not
    // pass through the id map. The capital T still finds the entry "tower".
    EXPECT_EQ(ipa("Tower"), c.code == TALVOX_OK ? "tˈaʊɚ" : "code -1");
  }
}

TEST_F(Exports, InitFromFileWithANullPathKeepsThePhonemizer) {
  useAmerican();
  DebugCapture capture;
  // Null paths must be refused before the old phonemizer is dropped, unlike the load failures
  // above, which leave none. The other path need not exist, since it is not reached.
  EXPECT_EQ(Talvox_InitPhonemizerFromFile(nullptr, "voice.json"), TALVOX_FILE_NULL_PATH);
  EXPECT_EQ(Talvox_InitPhonemizerFromFile("lexicon.bin", nullptr), TALVOX_FILE_NULL_PATH);
  EXPECT_TRUE(capture.messages().empty());
  EXPECT_EQ(ipa("Hello"), "həlˈəʊ");
}

TEST_F(Exports, SetEspeakPathBeforeAnyInitialisation) {
  EXPECT_EQ(ipa("Hello"), "code -1");
  EXPECT_EQ(Talvox_SetEspeakPath(nullptr, "en-us"), TALVOX_ESPEAK_NULL_PATH);
  // An empty phonemizer now exists: no lexicon, so the letter rules speak.
  EXPECT_EQ(ipa("Hello"), "hˈɛlləʊ");
  EXPECT_EQ(Talvox_IsEspeakMode(), 0);

  // Set before the path is given, because SetEspeakPath runs the program to test it, and a child
  // process takes the environment as it stands when it starts.
  testing::setEnvironment("TALVOX_FAKE_ESPEAK", "args");
  DebugCapture capture;
  EXPECT_EQ(Talvox_SetEspeakPath(kFake.c_str(), nullptr), TALVOX_OK);
  EXPECT_EQ(capture.messages(), (Lines{"[Phonemizer] espeak-ng mode enabled\n",
                                       "[Talvox] espeak-ng subprocess mode enabled.\n"}));
  EXPECT_EQ(Talvox_IsEspeakMode(), 1);
  // The fake answers with its arguments: the null voice became "en-us", the text one argument.
  EXPECT_EQ(ipa("Hi \"there\""), "2:-v;5:en-us;5:--ipa;2:-q;2:--;10:Hi \"there\";");

  useAmerican();  // a new phonemizer: the eSpeak settings are gone
  EXPECT_EQ(Talvox_IsEspeakMode(), 0);
  EXPECT_EQ(ipa("Hello"), "həlˈəʊ");
}

TEST_F(Exports, SetEspeakPathFailures) {
  useAmerican();
  ASSERT_EQ(Talvox_SetEspeakPath(kEspeak.c_str(), "en-us"), TALVOX_OK);
  // One path leads to no program, so its mode has no effect; the other program runs but does not
  // pass the test. Both give the same code, and only the first debug line tells them apart.
  const struct {
    std::string path;
    const char* fakeMode;
    const char* line;
  } cases[] = {
      {"/nonexistent/espeak-ng", "ok", "[Phonemizer] espeak-ng not found at path\n"},
      {kFake, "wrong-version", "[Phonemizer] espeak-ng test failed\n"},
  };
  for (const auto& c : cases) {
    testing::setEnvironment("TALVOX_FAKE_ESPEAK", c.fakeMode);
    DebugCapture capture;
    EXPECT_EQ(Talvox_SetEspeakPath(c.path.c_str(), "en-us"), TALVOX_ESPEAK_UNAVAILABLE);
    EXPECT_EQ(capture.messages(), (Lines{c.line, "[Talvox] Failed to enable espeak-ng mode.\n"}));
    EXPECT_EQ(Talvox_IsEspeakMode(), 1);  // the earlier, working settings stay
  }
  // The "oʊ" shows that the real eSpeak NG answered with its en-us voice, since the built-in
  // lexicon says "əʊ".
  EXPECT_EQ(ipa("Hello world"), "həlˈoʊ wˈɜːld");
}

TEST_F(Exports, TextToIpaBuffer) {
  useAmerican();
  const std::string full = "həlˈəʊ, wˈɜːld.";
  char buffer[64];
  // The filler makes a write past the given capacity visible, as the check of buffer[1] uses.
  std::memset(buffer, 'z', sizeof buffer);
  // The result is the full length in bytes without the terminator, whatever the capacity. This
  // reading takes 22 bytes, so a caller needs 23 to get it whole.
  EXPECT_EQ(Talvox_TextToIPA("Hello, world.", buffer, 1), static_cast<int32_t>(full.size()));
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[1], 'z');
  // The cut may split a character: "ə" is two bytes, and only its first fits.
  EXPECT_EQ(Talvox_TextToIPA("Hello, world.", buffer, 3), static_cast<int32_t>(full.size()));
  EXPECT_EQ(std::string(buffer), full.substr(0, 2));
  EXPECT_EQ(Talvox_TextToIPA("Hello, world.", buffer, static_cast<int32_t>(full.size()) + 1),
            static_cast<int32_t>(full.size()));
  EXPECT_EQ(std::string(buffer), full);
  // Digits have no reading here, which is a success of length 0 and not an error code.
  EXPECT_EQ(Talvox_TextToIPA("1234", buffer, sizeof buffer), 0);
  EXPECT_EQ(buffer[0], '\0');
}

TEST_F(Exports, TextToIpaArguments) {
  char buffer[8];
  EXPECT_EQ(Talvox_TextToIPA(nullptr, nullptr, 0), TALVOX_NO_PHONEMIZER);  // checked first
  useAmerican();
  EXPECT_EQ(Talvox_TextToIPA(nullptr, buffer, 8), TALVOX_BAD_ARGUMENT);
  EXPECT_EQ(Talvox_TextToIPA("a", nullptr, 8), TALVOX_BAD_ARGUMENT);
  EXPECT_EQ(Talvox_TextToIPA("a", buffer, 0), TALVOX_BAD_ARGUMENT);
  EXPECT_EQ(Talvox_TextToIPA("a", buffer, -5), TALVOX_BAD_ARGUMENT);
}

// Texts from several threads while another keeps replacing and removing the phonemizer: every
// answer is a whole one, and nothing races (run under ThreadSanitizer too).
TEST_F(Exports, ConcurrentCalls) {
  useAmerican();
  // The readers hold these locals by reference, so they must be joined before the test returns.
  std::atomic<bool> stop{false};
  std::atomic<int> answered{0};
  std::vector<std::thread> readers;
  readers.reserve(3);
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      while (!stop) {
        const std::string result = ipa("Hello, world.");
        // "code -1" is a valid answer too: it comes whenever a reader calls between a shutdown and
        // the next initialisation.
        EXPECT_TRUE(result == "həlˈoʊ, wˈɜːld." || result == "həlˈəʊ, wˈɜːld." || result == "code -1")
            << result;
        ++answered;
      }
    });
  }
  for (int round = 0; round < 6; ++round) {
    Talvox_InitPhonemizerFromResource(round % 2 == 0 ? kLexiconBritish : kLexiconAmerican,
                                      round % 2 == 0 ? kConfigBritish : kConfigAmerican);
    std::this_thread::sleep_for(5ms);
    shutdownPhonemizer();
    // Asked while no phonemizer is set up. The answer is not checked; the call only adds another
    // access to the shared state.
    Talvox_IsEspeakMode();
  }
  // Must come before the joins, or the readers would loop for good.
  stop = true;
  for (auto& t : readers) t.join();
  // Without this the test could pass with no reader ever having made a call.
  EXPECT_GT(answered.load(), 0);
}

// A program that never closes its output holds the text lock only until the run is cut off.
TEST_F(Exports, HangingEspeakFallsBackAndReleasesTheLock) {
  useAmerican();
  // The program has to answer properly while SetEspeakPath tests it, and is switched to "hang"
  // only afterwards. Both changes come before the thread starts, so the environment is not altered
  // while another thread may read it.
  testing::setEnvironment("TALVOX_FAKE_ESPEAK", "ok");
  ASSERT_EQ(Talvox_SetEspeakPath(kFake.c_str(), "en-us"), TALVOX_OK);
  testing::setEnvironment("TALVOX_FAKE_ESPEAK", "hang");
  std::string first;
  std::thread speaker([&] { first = ipa("Hello"); });
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(Talvox_IsEspeakMode(), 1);  // waits for the lock, then answers
  speaker.join();
  // Read only after the join, which makes the thread's write visible here. The value is the
  // lexicon's reading, so the text was still spoken after the run was cut off.
  EXPECT_EQ(first, "həlˈəʊ");
}

}  // namespace
}  // namespace talvox
