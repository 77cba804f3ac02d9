#include "synthesis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "debug_log.h"
#include "library_state.h"
#include "resources.h"
#include "support/stand_in_voices.h"
#include "support/wav_test_util.h"
#include "synthesis_phonemes.h"
#include "synthesis_stream.h"
#include "wav_writer.h"

namespace talvox {
namespace {

namespace fs = std::filesystem;

// SplitPhrases ----------------------------------------------------------------------------------

struct SplitCase {
  const char* text;
  // The expected phrases with their pauses in seconds: 0.35 after a phrase closed by a sentence
  // mark, 0 when the text ended first.
  std::vector<std::pair<std::string, float>> phrases;
};

class SplitPhrasesTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitPhrasesTable, CutsAtSentenceMarks) {
  std::vector<std::pair<std::string, float>> got;
  // Copied into pairs so that gtest can compare the whole list at once and print it when it
  // differs.
  for (const Phrase& p : SplitPhrases(GetParam().text)) got.emplace_back(p.text, p.pauseSeconds);
  EXPECT_EQ(got, GetParam().phrases) << "text «" << GetParam().text << "»";
}

// The rules in the table: a phrase keeps the first mark that closes it, and further marks with no
// text before them vanish, so "Wait... now" gives "Wait." and "now". Spaces before the mark are
// dropped, as in "word   .". A mark cuts even without a space after it, as in "a.b".
INSTANTIATE_TEST_SUITE_P(
    Texts, SplitPhrasesTable,
    ::testing::Values(SplitCase{"Hello world", {{"Hello world", 0.0F}}},
                      SplitCase{"Hi. Bye.", {{"Hi.", 0.35F}, {"Bye.", 0.35F}}},
                      SplitCase{"Wait... now", {{"Wait.", 0.35F}, {"now", 0.0F}}}, SplitCase{"  ?! ", {}},
                      SplitCase{"...", {}}, SplitCase{"", {}}, SplitCase{"   ", {}},
                      SplitCase{"Really?! Yes", {{"Really?", 0.35F}, {"Yes", 0.0F}}},
                      SplitCase{"word   .", {{"word.", 0.35F}}},
                      // Only spaces are trimmed: other white space and commas belong to the phrase.
                      SplitCase{"\tone,  two\nthree. ", {{"\tone,  two\nthree.", 0.35F}}},
                      SplitCase{"a.b", {{"a.", 0.35F}, {"b", 0.0F}}}, SplitCase{"tail  ", {{"tail", 0.0F}}}));

TEST(PauseSamples, FloatProductTruncated) {
  EXPECT_EQ(pauseSampleCount(22050, 0.35F), 7717);
  // 0.35F lies slightly below 0.35, so in double precision the product would be 5599.9999 and
  // truncate to 5599. Rounded to float it is exactly 5600, which is why the arithmetic must stay
  // in float.
  EXPECT_EQ(pauseSampleCount(16000, 0.35F), 5600);
  EXPECT_EQ(pauseSampleCount(0, 0.35F), 0);
  // A negative rate gives no pause, not a negative count that could later be taken for a size.
  EXPECT_EQ(pauseSampleCount(-22050, 0.35F), 0);
  EXPECT_EQ(pauseSampleCount(22050, 0.0F), 0);
}

// Flows -----------------------------------------------------------------------------------------

// Stands in for the phonemizer: one id per byte of the phrase, framed like the real map does.
class FakePhonemes : public PhonemeIdSource {
 public:
  bool present = true;
  // Called before each phrase; may change `present` or throw, like another thread could.
  std::function<void(const std::string&)> beforePhrase;
  // Ids to return for a phrase in place of the computed ones: an empty list for a phrase that
  // yields nothing, or an id the model refuses.
  std::map<std::string, std::vector<std::int64_t>> overrides;
  // Phrases in the order they were requested, across all calls of a test. Tests read it to see how
  // far a call got.
  std::vector<std::string> asked;

  bool available() override { return present; }

  // The order matters: the phrase is recorded first, so it is listed even when the hook throws,
  // and `present` is read after the hook, so the hook can take the phonemizer away for this very
  // phrase.
  std::optional<PhraseIds> phraseIds(const std::string& phrase, const VoiceIds* /*own*/) override {
    asked.push_back(phrase);
    if (beforePhrase) beforePhrase(phrase);
    if (!present) return std::nullopt;
    return PhraseIds{idsFor(phrase)};
  }

  // "Hi" becomes 1, 0, 86, 0, 19, 0, 2, since 'H' is 72 and gives 72 + 14, and 'i' is 105 and
  // gives 5 + 14. Byte ids stay between 14 and 113. Calling this directly does not add to `asked`.
  [[nodiscard]] std::vector<std::int64_t> idsFor(const std::string& phrase) const {
    if (auto it = overrides.find(phrase); it != overrides.end()) return it->second;
    std::vector<std::int64_t> ids = {1, 0};
    for (unsigned char c : phrase) ids.insert(ids.end(), {static_cast<std::int64_t>(c % 100 + 14), 0});
    ids.push_back(2);
    return ids;
  }
};

// Finds no function under whatever name is asked for, so the engine goes on without the extra
// provider.
ort::ProviderLoader noProvider() {
  return {[](const char*) -> void* { return nullptr; }, nullptr};
}

class SynthesisFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("talvox_synthesis_test_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    handle_ = engine_.LoadVoiceModel(1001, 22050);
    ASSERT_NE(handle_, 0U);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const char* name) const { return (dir_ / name).string(); }

  // Handle 0 is not given to a loaded model, so it serves here as "the fixture's own voice". The
  // speaker 7 and scales_ must match those in phrasePcm, or the sample comparisons fail.
  int text(const char* t, const std::string& file, std::uint64_t handle = 0) {
    return SynthesizeText(engine_, phonemes_, {handle == 0 ? handle_ : handle, t, 7, scales_}, file.c_str());
  }

  // The samples one model run gives for a phrase, as they appear in a file.
  std::vector<std::int16_t> phrasePcm(const std::string& phrase) {
    // The expected samples bypass SynthesizeText: the ids come from idsFor and the engine runs on
    // them directly, so an error in splitting or joining cannot hide in both sides of a
    // comparison.
    auto model = engine_.findModel(handle_);
    const RunResult run = engine_.RunVoiceModel(*model, phonemes_.idsFor(phrase), 7, scales_);
    EXPECT_EQ(run.code, 0);
    std::vector<std::int16_t> pcm;
    for (float s : run.samples) pcm.push_back(sampleToPcm16(s));
    return pcm;
  }

  // Each test has its own engine, so handles and models do not carry over from one test to the
  // next.
  SynthesisEngine engine_{noProvider(), testing::standInVoices};
  FakePhonemes phonemes_;
  Scales scales_{0.333F, 1.0F, 0.333F};
  std::uint64_t handle_ = 0;
  fs::path dir_;
};

TEST_F(SynthesisFlow, OnePhraseIsExactlyTheModelsSamples) {
  const std::string file = path("hello.wav");
  ASSERT_EQ(text("Hello world", file), 0);
  const ParsedWav wav = readWav(file);
  EXPECT_EQ(wav.u32(24), 22050U);
  EXPECT_EQ(wav.samples(), phrasePcm("Hello world"));
  EXPECT_EQ(phonemes_.asked, std::vector<std::string>{"Hello world"});
}

TEST_F(SynthesisFlow, SentencesAreJoinedBySilenceButNotFollowedByIt) {
  const std::string file = path("hibye.wav");
  ASSERT_EQ(text("Hi. Bye.", file), 0);
  std::vector<std::int16_t> expected = phrasePcm("Hi.");
  // "Bye." is closed by a mark as well, but its pause is left out because nothing follows it.
  expected.insert(expected.end(), 7717, 0);
  const std::vector<std::int16_t> bye = phrasePcm("Bye.");
  expected.insert(expected.end(), bye.begin(), bye.end());
  EXPECT_EQ(readWav(file).samples(), expected);

  ASSERT_EQ(text("Wait... now", file), 0);
  // Four entries, because the list still holds the two phrases of the first call.
  EXPECT_EQ(phonemes_.asked, (std::vector<std::string>{"Hi.", "Bye.", "Wait.", "now"}));
  expected = phrasePcm("Wait.");
  expected.insert(expected.end(), 7717, 0);
  const std::vector<std::int16_t> now = phrasePcm("now");
  expected.insert(expected.end(), now.begin(), now.end());
  EXPECT_EQ(readWav(file).samples(), expected);
}

TEST_F(SynthesisFlow, ArgumentAndStateErrorsInTheirOrder) {
  DebugCapture capture;
  const std::string file = path("never.wav");
  EXPECT_EQ(text("  ?! ", file), TALVOX_NO_AUDIO);
  EXPECT_EQ(text("...", file), TALVOX_NO_AUDIO);
  EXPECT_EQ(capture.text(), "[Talvox] No phrases to synthesize.\n[Talvox] No phrases to synthesize.\n");
  EXPECT_EQ(text("Hello", file, 999), TALVOX_UNKNOWN_HANDLE);
  EXPECT_EQ(SynthesizeText(engine_, phonemes_, {handle_, nullptr, 0, scales_}, file.c_str()),
            TALVOX_BAD_ARGUMENT);
  EXPECT_EQ(SynthesizeText(engine_, phonemes_, {handle_, "Hello", 0, scales_}, nullptr), TALVOX_BAD_ARGUMENT);
  // The phonemizer is checked before anything else, even null arguments.
  phonemes_.present = false;
  // Handle, text and path are all wrong here at once, so the code that comes back shows which
  // check runs first.
  EXPECT_EQ(SynthesizeText(engine_, phonemes_, {999, nullptr, 0, scales_}, nullptr), TALVOX_NO_PHONEMIZER);
  EXPECT_NE(capture.text().find("[Talvox] Phonemizer not initialized.\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(SynthesisFlow, HugeTextWithoutWordsIsNoAudioQuickly) {
  std::string huge;
  // 1,048,576 copies of 4 characters make 4 MiB of text without a word. A splitter that scanned or
  // copied the rest again at each mark would take far too long on it.
  for (int i = 0; i < 1 << 20; ++i) huge += " ?!.";
  DebugCapture capture;
  EXPECT_EQ(text(huge.c_str(), path("huge.wav")), TALVOX_NO_AUDIO);
  EXPECT_TRUE(phonemes_.asked.empty());
}

TEST_F(SynthesisFlow, AFailingPhraseEndsTheCallWithoutAFile) {
  const std::string file = path("fail.wav");
  phonemes_.overrides["Bye."] = {1, 0, 5000, 0, 2};  // beyond the model's symbol table
  // "Hi." has already been spoken when "Bye." fails, yet no file may remain: a file holds the
  // whole text or does not exist.
  EXPECT_EQ(text("Hi. Bye. Again.", file), TALVOX_RUNTIME_ERROR);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(phonemes_.asked, (std::vector<std::string>{"Hi.", "Bye."})) << "stops at the failure";
}

TEST_F(SynthesisFlow, EmptyIdListsAreSkippedAndAllEmptyIsNoAudio) {
  DebugCapture capture;
  const std::string file = path("empty.wav");
  phonemes_.overrides["One."] = {};
  phonemes_.overrides["Two"] = {};
  // A single phrase without ids gives neither speech nor pause, with or without its mark, because
  // the last phrase of a text gets no pause.
  EXPECT_EQ(text("One.", file), TALVOX_NO_AUDIO);
  EXPECT_EQ(text("Two", file), TALVOX_NO_AUDIO);
  EXPECT_EQ(capture.text(),
            "[Talvox] All phrases produced empty audio.\n"
            "[Talvox] All phrases produced empty audio.\n");
  EXPECT_FALSE(fs::exists(file));
  // A phrase without ids still leaves its pause, and a pause is audio.
  ASSERT_EQ(text("One. Two", file), 0);
  EXPECT_EQ(readWav(file).samples(), std::vector<std::int16_t>(7717, 0));
  ASSERT_EQ(text("One. Hi", file), 0);
  // The skipped phrase contributes its 7717 zeros, and the samples of "Hi" start right after them.
  std::vector<std::int16_t> expected(7717, 0);
  const std::vector<std::int16_t> hi = phrasePcm("Hi");
  expected.insert(expected.end(), hi.begin(), hi.end());
  EXPECT_EQ(readWav(file).samples(), expected);
}

TEST_F(SynthesisFlow, PhonemizerRemovedBetweenPhrasesEndsWithMinusOne) {
  const std::string file = path("gone.wav");
  phonemes_.beforePhrase = [&](const std::string& phrase) {
    // The check at the start of the call still passes. The phonemizer disappears when the second
    // phrase is requested, as it would if another thread shut the library down.
    if (phrase == "Second.") phonemes_.present = false;
  };
  EXPECT_EQ(text("First. Second.", file), TALVOX_NO_PHONEMIZER);
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(SynthesisFlow, UnexpectedErrorsBecomeMinus100) {
  // The exception must be turned into a result code inside the call, since callers of the
  // library's C functions cannot catch it.
  phonemes_.beforePhrase = [](const std::string&) { throw std::runtime_error("parse"); };
  EXPECT_EQ(text("Hello", path("x.wav")), TALVOX_UNEXPECTED);
}

TEST_F(SynthesisFlow, FileProblemsAre13) {
  EXPECT_EQ(text("Hello", path("no/such/folder/out.wav")), TALVOX_WRITE_FAILED);
  // The load accepts a rate of 0, and the error appears once there is a file to write.
  const std::uint64_t silentRate = engine_.LoadVoiceModel(1001, 0);
  const std::string file = path("rate0.wav");
  EXPECT_EQ(text("Hello. There.", file, silentRate), TALVOX_WRITE_FAILED);
  // The unnamed vector lives until the end of the full expression, so its data stays valid for the
  // call.
  EXPECT_EQ(SynthesizeIds(engine_, silentRate, std::vector<std::int32_t>{1, 0, 20, 0, 2}.data(), 5, 0,
                          scales_, file.c_str()),
            TALVOX_WRITE_FAILED);
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(SynthesisFlow, IdsToFile) {
  const std::vector<std::int32_t> ids = {1, 0, 20, 0, 59, 0, 24, 0, 27, 0, 2};
  const std::string file = path("ids.wav");
  ASSERT_EQ(SynthesizeIds(engine_, handle_, ids.data(), static_cast<std::int32_t>(ids.size()), 7, scales_,
                          file.c_str()),
            0);
  // The entry point takes 32-bit ids and the model 64-bit ones. The direct run widens them the
  // same way, value by value.
  const RunResult direct = engine_.RunVoiceModel(
      *engine_.findModel(handle_), std::vector<std::int64_t>(ids.begin(), ids.end()), 7, scales_);
  std::vector<std::int16_t> expected;
  for (float s : direct.samples) expected.push_back(sampleToPcm16(s));
  EXPECT_EQ(readWav(file).samples(), expected);

  // The handle is tested before the arguments.
  const char* out = file.c_str();
  EXPECT_EQ(SynthesizeIds(engine_, handle_, ids.data(), 0, 0, scales_, out), TALVOX_BAD_IDS);
  // The same empty count as in the line above, but with an unknown handle, and the handle's code
  // is the one returned.
  EXPECT_EQ(SynthesizeIds(engine_, 999, ids.data(), 0, 0, scales_, out), TALVOX_UNKNOWN_HANDLE);
  EXPECT_EQ(SynthesizeIds(engine_, handle_, ids.data(), -4, 0, scales_, out), TALVOX_BAD_IDS);
  EXPECT_EQ(SynthesizeIds(engine_, handle_, nullptr, 3, 0, scales_, out), TALVOX_BAD_IDS);
  EXPECT_EQ(SynthesizeIds(engine_, handle_, ids.data(), 3, 0, scales_, nullptr), TALVOX_BAD_IDS);
  // A speaker the model does not have is the runtime's error; the old file is left alone.
  EXPECT_EQ(SynthesizeIds(engine_, handle_, ids.data(), 3, 100000, scales_, out), TALVOX_RUNTIME_ERROR);
  EXPECT_EQ(readWav(file).samples(), expected);
}

TEST_F(SynthesisFlow, UnloadedMidwayTheRunningCallFinishes) {
  const std::string file = path("unload.wav");
  // The model is unloaded and the whole engine shut down while the call is between its first and
  // second phrase. The call can finish only if it holds on to the model it found at the start and
  // does not look the handle up again for each phrase.
  phonemes_.beforePhrase = [&](const std::string& phrase) {
    if (phrase == "Two.") {
      engine_.unloadModel(handle_);
      engine_.shutdown();
    }
  };
  EXPECT_EQ(text("One. Two. Three.", file), 0);
  EXPECT_EQ(engine_.loadedModelCount(), 0U);
  // The two pauses alone make 15434 samples, so a larger count shows that speech was produced as
  // well.
  EXPECT_GT(readWav(file).samples().size(), 2U * 7717U);
  // The hook does nothing for "One.", so this checks a plain new call: the handle is gone for it.
  EXPECT_EQ(text("One.", file), TALVOX_UNKNOWN_HANDLE);
}

// Audio as it is made ---------------------------------------------------------------------------

struct Delivered {
  std::vector<std::vector<float>> blocks;
  // Runs parallel to `blocks`: entry i tells whether block i is the radio's squelch tail.
  std::vector<bool> tails;
  std::size_t stopAfter = SIZE_MAX;
  // The returned function points back to this object, which must stay in place until the speaking
  // ends. True means go on and false means stop, the reverse of the C callback, where a non-zero
  // result stops.
  AudioSink sink() {
    return [this](const AudioBlock& b) {
      blocks.emplace_back(b.samples.begin(), b.samples.end());
      tails.push_back(b.squelchTail);
      return blocks.size() < stopAfter;
    };
  }
  // Converts sample by sample with sampleToPcm16, so the blocks can be compared with a file's
  // contents exactly.
  [[nodiscard]] std::vector<std::int16_t> joinedPcm() const {
    std::vector<std::int16_t> pcm;
    for (const auto& b : blocks) {
      for (float s : b) pcm.push_back(sampleToPcm16(s));
    }
    return pcm;
  }
};

TEST_F(SynthesisFlow, EachPhraseGoesOnWithItsPauseAndTheBlocksAreTheFile) {
  const char* said = "Hi. Bye. Again";
  Delivered got;
  const SpeechResult r = speakText(engine_, phonemes_, {handle_, said, 7, scales_}, got.sink());
  ASSERT_EQ(r.code, 0);
  EXPECT_FALSE(r.stopped);
  ASSERT_EQ(got.blocks.size(), 3U) << "one block per phrase, in the order of the text";
  for (const char* phrase : {"Hi.", "Bye."}) {
    const std::vector<std::int16_t> pcm = phrasePcm(phrase);
    // Picks the block by the phrase's first letter: "Hi." is block 0 and "Bye." is block 1.
    const auto& block = got.blocks[phrase[0] == 'H' ? 0 : 1];
    // The pause travels in the same block as the phrase before it, not as a block of its own.
    ASSERT_EQ(block.size(), pcm.size() + 7717) << phrase;
    EXPECT_TRUE(std::all_of(block.end() - 7717, block.end(), [](float s) { return s == 0.0F; }));
  }
  EXPECT_EQ(got.blocks[2].size(), phrasePcm("Again").size()) << "no pause after the last phrase";
  const std::string file = path("same.wav");
  ASSERT_EQ(text(said, file), 0);
  EXPECT_EQ(readWav(file).samples(), got.joinedPcm());
}

TEST_F(SynthesisFlow, TheSinkStopsTheRestAndAFailureComesAfterWhatWasDelivered) {
  Delivered stopped;
  stopped.stopAfter = 1;
  const SpeechResult r =
      speakText(engine_, phonemes_, {handle_, "One. Two. Three.", 7, scales_}, stopped.sink());
  EXPECT_EQ(r.code, 0);
  // The code is 0 both for a finished text and for a stopped one, so `stopped` is what tells them
  // apart.
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(stopped.blocks.size(), 1U);
  EXPECT_EQ(phonemes_.asked, std::vector<std::string>{"One."}) << "the rest is not even phonemized";

  phonemes_.overrides["Bye."] = {1, 0, 5000, 0, 2};
  Delivered failed;
  EXPECT_EQ(speakText(engine_, phonemes_, {handle_, "Hi. Bye. Again.", 7, scales_}, failed.sink()).code,
            TALVOX_RUNTIME_ERROR);
  // "Hi." reached the sink before "Bye." failed and cannot be taken back. In the file flow the
  // same failure leaves no file at all.
  EXPECT_EQ(failed.blocks.size(), 1U);
}

TEST_F(SynthesisFlow, RadioBlocksAreTheRadioFileAndEndWithTheTail) {
  const RadioSettings radio;
  // This name hides the fixture's text() helper, which has no radio parameter anyway, so the file
  // is written through SynthesizeText directly.
  const char* text = "Hi. Bye.";
  Delivered got;
  ASSERT_EQ(speakText(engine_, phonemes_, {handle_, text, 7, scales_, &radio}, got.sink()).code, 0);
  ASSERT_EQ(got.blocks.size(), 3U);
  EXPECT_EQ(got.tails, (std::vector<bool>{false, false, true}));
  // With the radio on, the tail is an extra block after the last phrase. Its length is the setting
  // in milliseconds times 22050 / 1000, rounded down.
  EXPECT_EQ(got.blocks[2].size(), static_cast<std::size_t>(radio.squelchTailMs) * 22050 / 1000);
  const std::string file = path("radio.wav");
  ASSERT_EQ(SynthesizeText(engine_, phonemes_, {handle_, text, 7, scales_, &radio}, file.c_str()), 0);
  EXPECT_EQ(readWav(file).samples(), got.joinedPcm());
  EXPECT_NE(readWav(file).samples().size(), phrasePcm("Hi.").size() + 7717 + phrasePcm("Bye.").size());

  RadioSettings bad;
  // Refused as a bad argument, like a null text, and not as a runtime error.
  bad.compression = 2.0F;
  EXPECT_EQ(SynthesizeText(engine_, phonemes_, {handle_, text, 7, scales_, &bad}, file.c_str()),
            TALVOX_BAD_ARGUMENT);
}

// The library's phonemizer as the core reads it: the given configuration's map, the voice's own only
// when the phonemizer has none.
TEST(LibraryPhonemesTest, TheGivenConfigurationWinsAndTheVoicesOwnFillsIn) {
  const auto own = builtInVoiceIds(kVoiceAmerican);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->configuration, kConfigAmerican);
  EXPECT_EQ(builtInVoiceIds(9999), nullptr);

  LibraryPhonemes phonemes;
  // The phonemizer is shared by the whole process, so the test first removes whatever an earlier
  // one left.
  shutdownPhonemizer();
  EXPECT_FALSE(phonemes.available());
  // The voice's own map does not stand in for a missing phonemizer: without one there are no ids
  // at all.
  EXPECT_FALSE(phonemes.phraseIds("hello", own.get()).has_value());

  {
    // The inner block gives the lock back before phraseIds reads the same phonemizer.
    std::lock_guard lock(phonemizerLock);
    phonemizer = std::make_unique<Phonemizer>();  // as eSpeak mode without an initialisation leaves it
  }
  DebugCapture quiet;
  auto empty = phonemes.phraseIds("hello", own.get());
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->source, IdMapSource::voice);
  // Framing alone makes 3 ids, as the next check shows, so more than 3 means that letters were
  // found in the map.
  EXPECT_GT(empty->ids.size(), 3U) << "the voice's map knows the letters";
  const auto none = phonemes.phraseIds("hello", nullptr);
  // With no map on either side the source still reads as the given configuration, so this value
  // alone does not prove that a map was loaded.
  EXPECT_EQ(none->source, IdMapSource::givenConfiguration);
  EXPECT_EQ(none->ids, (std::vector<std::int64_t>{1, 0, 2})) << "no map anywhere: framing only";

  // A given configuration whose map differs from the voice's own is still the one used.
  {
    std::lock_guard lock(phonemizerLock);
    // The numbers differ from the usual framing 1, 0, 2, so the first and last id reveal which map
    // was used: 7 and 9 can come only from this one.
    ASSERT_TRUE(
        phonemizer->ParsePhonemeIdMap(R"({"phoneme_id_map": {"^": [7], "_": [8], "$": [9], "h": [50]}})"));
  }
  const auto given = phonemes.phraseIds("hello", own.get());
  EXPECT_EQ(given->source, IdMapSource::givenConfiguration);
  EXPECT_EQ(given->ids.front(), 7);
  EXPECT_EQ(given->ids.back(), 9);
  // Leaves no phonemizer behind for tests that run later in the same process.
  shutdownPhonemizer();
}

TEST(VoiceIdsTest, AModelFilesConfigurationBesideIt) {
  const fs::path dir = fs::temp_directory_path() / "talvox_voice_ids_test";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string model = testing::utf8Of(dir / "v\xc3\xb6ice.onnx");
  // The model file itself is not created in this test. The lookup works from the path alone and
  // gives null when there is no configuration beside it.
  EXPECT_EQ(voiceIdsBeside(model.c_str()), nullptr);
  // The configuration's name is the model's full name with ".json" added, extension included. The
  // unnamed stream closes the file before it is read.
  std::ofstream(testing::pathFromUtf8(model + ".json"))
      << R"({"audio": {}, "phoneme_id_map": {"_": [5], "^": [6], "$": [7], "a": [14]}})";
  const auto ids = voiceIdsBeside(model.c_str());
  ASSERT_NE(ids, nullptr);
  // 0 marks a map read from a file, where a built-in voice has the number of its configuration.
  EXPECT_EQ(ids->configuration, 0);
  // Traced through the map: "^" 6, "_" 5, "a" 14, "_" 5, "$" 7.
  EXPECT_EQ(ids->idsOf("a"), (std::vector<std::int64_t>{6, 5, 14, 5, 7}));
  // Opening the stream again truncates the file, so the earlier map is gone.
  std::ofstream(testing::pathFromUtf8(model + ".json")) << R"({"phoneme_id_map": {}})";
  EXPECT_EQ(voiceIdsBeside(model.c_str()), nullptr) << "a map without entries is no map";
  fs::remove_all(dir);
}

// Several threads synthesizing, loading and unloading at once; run under ThreadSanitizer too.
TEST(SynthesisStress, ThreadsSynthesizeLoadAndUnloadTogether) {
  SynthesisEngine engine(noProvider(), testing::standInVoices);
  const fs::path dir = fs::temp_directory_path() / "talvox_synthesis_stress";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::uint64_t shared = engine.LoadVoiceModel(1002, 22050);
  ASSERT_NE(shared, 0U);
  // The handle the churner loaded last. It starts at 0, which is not a loaded model, so workers
  // that run before the first load get the unknown-handle code.
  std::atomic<std::uint64_t> churn{0};
  std::atomic<int> unexpected{0};
  const RadioSettings radio;

  auto worker = [&](int t) {
    // The fake has no lock of its own, so each worker needs a separate one. The output file is
    // separate for the same reason, and the engine is what the threads share.
    FakePhonemes phonemes;
    const std::string file = (dir / ("t" + std::to_string(t) + ".wav")).string();
    for (int i = 0; i < 5; ++i) {
      const int a = SynthesizeText(engine, phonemes, {shared, "Tower. Cleared to land", t, {}}, file.c_str());
      if (a != 0) ++unexpected;
      // A model another thread may unload at any moment: either it works or it is unknown.
      const int b = SynthesizeText(engine, phonemes, {churn.load(), "Roger.", t, {}}, file.c_str());
      if (b != 0 && b != TALVOX_UNKNOWN_HANDLE) ++unexpected;
      // The same text into a callback, over the radio: each thread its own channel.
      std::size_t streamed = 0;
      // The callback captures nothing, so it converts to a plain function pointer, and the sample
      // count goes through `user`. It returns 0 to keep the stream going.
      const int c = streamText(
          engine, phonemes, {shared, "Tower. Cleared to land", t, {}, &radio},
          [](const std::int16_t*, std::int32_t count, void* user) -> std::int32_t {
            *static_cast<std::size_t*>(user) += static_cast<std::size_t>(count);
            return 0;
          },
          &streamed);
      if (c != 0 || streamed == 0) ++unexpected;
    }
  };
  auto churner = [&] {
    for (int i = 0; i < 8; ++i) {
      const std::uint64_t h = engine.LoadVoiceModel(i % 2 == 0 ? 1001 : 1007, 22050);
      // Published before the unload, so a worker may pick the handle up while it is live, during
      // the unload, or after it.
      churn.store(h);
      std::this_thread::yield();
      engine.unloadModel(h);
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(4);
  for (int t = 0; t < 3; ++t) threads.emplace_back(worker, t);
  threads.emplace_back(churner);
  // The counters and the engine's model count are read after this, when no thread can change them
  // any more.
  for (auto& th : threads) th.join();
  EXPECT_EQ(unexpected.load(), 0);
  // The churner unloads each of its 8 models, so just the shared one is left. A higher count would
  // mean that a model stayed behind.
  EXPECT_EQ(engine.loadedModelCount(), 1U);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace talvox
