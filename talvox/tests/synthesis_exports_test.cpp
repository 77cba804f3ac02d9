// The synthesis exports through the shared library, as the client application calls them.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "support/band_energy.h"
#include "support/debug_output_capture.h"
#include "support/stand_in_voices.h"
#include "support/wav_test_util.h"
#include "talvox.h"

namespace {

namespace fs = std::filesystem;
using talvox::readWav;

// The stand-in graph of a voice, through the file export: exact behaviour whatever the build carries.
uint64_t loadStandIn(int model, int32_t sampleRate) {
  // The path string is a temporary that lives until the call returns, so the pointer stays valid
  // for the whole load.
  return Talvox_LoadModelFromFile(talvox::testing::standInVoicePath(model).c_str(), sampleRate);
}

// A tiny lexicon and voice configuration, so these tests need none of the large built-ins.
constexpr const char* kLexicon = R"({"hello": "həlˈoʊ", "tower": "tˈaʊɚ", "roger": "ɹˈɑːdʒɚ"})";
// The map covers the symbols used by the pronunciations in kLexicon, plus the framing marks "^",
// "_" and "$". A word added to the lexicon needs its symbols here too.
constexpr const char* kConfig = R"({
  "audio": {"sample_rate": 22050},
  "phoneme_id_map": {
    "_": [0], "^": [1], "$": [2], " ": [3], "!": [4], ",": [8], ".": [10], "?": [13],
    "a": [14], "b": [15], "d": [17], "e": [18], "h": [20], "i": [21], "l": [24], "n": [26],
    "o": [27], "s": [31], "t": [32], "w": [35], "ɑ": [51], "ə": [59], "ɚ": [60], "ʊ": [100],
    "ɹ": [88], "ʒ": [108], "ˈ": [120], "ː": [122]
  }
})";

// The exports work on state shared by the whole process, so the fixture resets that state around
// each test. The exact handle numbers and log lines expected below depend on this.
class SynthesisExports : public ::testing::Test {
 protected:
  void SetUp() override {
    // Whatever an earlier test loaded is dropped first, which makes the next handle 1 and the next
    // load print the setup line again.
    Talvox_Shutdown();
    // The test's own name is part of the folder, so two tests running side by side in separate
    // processes do not delete each other's files.
    dir_ = fs::temp_directory_path() /
           ("talvox_exports_test_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the phonemizer reads it.
    std::ofstream(dir_ / "lexicon.json") << kLexicon;
    std::ofstream(dir_ / "voice.json") << kConfig;
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
    // phonemizer.
    ASSERT_EQ(Talvox_InitPhonemizerFromFile((dir_ / "lexicon.json").string().c_str(),
                                            (dir_ / "voice.json").string().c_str()),
              TALVOX_OK);
  }
  void TearDown() override {
    Talvox_Shutdown();
    fs::remove_all(dir_);
  }

  std::string path(const char* name) const { return (dir_ / name).string(); }
  // Uses the same speaker and scales as the defaults of stream() below. Tests compare a file with
  // a stream of the same text sample by sample, so change both together.
  int32_t say(uint64_t handle, const char* text, const std::string& file) {
    return Talvox_TextToFile(handle, text, 0, 0.333F, 1.0F, 0.333F, file.c_str());
  }

  fs::path dir_;
};

TEST_F(SynthesisExports, HandlesCountFromOneAndUnloadIsPerHandle) {
  const uint64_t first = loadStandIn(1001, 22050);
  // Loading the same model twice gives two handles, so a handle names one load and not the model.
  const uint64_t second = loadStandIn(1001, 22050);
  EXPECT_EQ(first, 1U);
  EXPECT_EQ(second, 2U);
  const std::string file = path("a.wav");
  ASSERT_EQ(say(first, "Hello tower.", file), TALVOX_OK);
  const auto wav = readWav(file);
  EXPECT_EQ(wav.tag(0), "RIFF");
  // Byte 24 of a canonical WAV header holds the sample rate as a 32-bit number.
  EXPECT_EQ(wav.u32(24), 22050U);
  // 22050 / 4 is 5512 samples, a quarter of a second: enough to tell speech from a stub, without
  // fixing the exact length.
  EXPECT_GT(wav.samples().size(), 22050U / 4);

  Talvox_UnloadModel(first);
  // Unloading twice, or unloading a number that was not handed out, must do nothing. The last
  // check shows that the second handle survives all three calls.
  Talvox_UnloadModel(first);
  Talvox_UnloadModel(4242);
  EXPECT_EQ(say(first, "Hello.", file), TALVOX_UNKNOWN_HANDLE);
  EXPECT_EQ(say(second, "Hello.", file), TALVOX_OK);
}

TEST_F(SynthesisExports, ShutdownStartsOverWithTheSetupLineAgain) {
  ASSERT_EQ(loadStandIn(1001, 22050), 1U);
  ASSERT_EQ(loadStandIn(1007, 22050), 2U);
  Talvox_Shutdown();
  // Handle 1 is gone as well, yet the code is the phonemizer's: that check comes before the handle
  // is looked up.
  EXPECT_EQ(say(1, "Hello.", path("x.wav")), TALVOX_NO_PHONEMIZER) << "the phonemizer went too";

  // Capturing starts after the shutdown and spans two loads. The exact comparison below therefore
  // proves both that the line comes back and that the second load does not repeat it.
  talvox::testing::DebugOutputCapture setupLine;
  const uint64_t again = loadStandIn(1001, 22050);
  const uint64_t next = loadStandIn(1002, 22050);
  const std::string log = setupLine.finish();
  EXPECT_EQ(again, 1U);
  EXPECT_EQ(next, 2U);
  EXPECT_EQ(log, "[Talvox] DML provider not found, using CPU.\n");
}

TEST_F(SynthesisExports, ResultCodes) {
  const uint64_t handle = loadStandIn(1001, 22050);
  ASSERT_NE(handle, 0U);
  const std::string file = path("codes.wav");
  // In terms of kConfig this is "^", "h", "ə", "$" with the pad 0 between them: a short but
  // well-framed phrase of 7 ids.
  const int32_t ids[] = {1, 0, 20, 0, 59, 0, 2};

  // The load at the top of this test has already printed the setup line, so anything captured here
  // would come from the failed loads.
  talvox::testing::DebugOutputCapture failedLoads;
  EXPECT_EQ(Talvox_LoadEmbeddedModel(9999, 22050), 0U);
  EXPECT_EQ(Talvox_LoadEmbeddedModel(-1, 22050), 0U);
  EXPECT_EQ(failedLoads.finish(), "") << "failed loads say nothing";

  EXPECT_EQ(Talvox_SynthesizeToFile(handle, ids, 0, 0, 0.333F, 1.0F, 0.333F, file.c_str()), TALVOX_BAD_IDS);
  // The count is 0 in this call too, but the unknown handle wins: the handle is tested before the
  // ids.
  EXPECT_EQ(Talvox_SynthesizeToFile(777, ids, 0, 0, 0.333F, 1.0F, 0.333F, file.c_str()),
            TALVOX_UNKNOWN_HANDLE);
  EXPECT_EQ(Talvox_SynthesizeToFile(handle, ids, 7, 0, 0.333F, 1.0F, 0.333F, nullptr), TALVOX_BAD_IDS);
  EXPECT_EQ(Talvox_SynthesizeToFile(handle, ids, 7, 904, 0.333F, 1.0F, 0.333F, file.c_str()),
            TALVOX_RUNTIME_ERROR);
  // This check must stay ahead of the next call, which succeeds and writes to this same path.
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(Talvox_SynthesizeToFile(handle, ids, 7, 903, 0.333F, 1.0F, 0.333F, file.c_str()), TALVOX_OK);

  // A rate of 0 does not fail the load. It shows up when the WAV is to be written, as a write
  // failure from both the text and the ids export.
  const uint64_t rateZero = loadStandIn(1001, 0);
  ASSERT_NE(rateZero, 0U);
  EXPECT_EQ(say(rateZero, "Hello. Tower.", path("zero.wav")), TALVOX_WRITE_FAILED);
  EXPECT_EQ(Talvox_SynthesizeToFile(rateZero, ids, 7, 0, 0.333F, 1.0F, 0.333F, path("zero.wav").c_str()),
            TALVOX_WRITE_FAILED);
  // The folders in this path do not exist and are not created for the caller.
  EXPECT_EQ(say(handle, "Hello.", path("missing/dir/out.wav")), TALVOX_WRITE_FAILED);
  EXPECT_FALSE(fs::exists(path("zero.wav")));

  EXPECT_EQ(Talvox_TextToFile(handle, nullptr, 0, 0.333F, 1.0F, 0.333F, file.c_str()), TALVOX_BAD_ARGUMENT);
  talvox::testing::DebugOutputCapture noPhrases;
  // Spaces and sentence marks without a word between them leave no phrase, so the call ends before
  // the model is run.
  EXPECT_EQ(say(handle, "  ?! ", file), TALVOX_NO_AUDIO);
  EXPECT_EQ(noPhrases.finish(), "[Talvox] No phrases to synthesize.\n");
}

TEST_F(SynthesisExports, ModelFromFileTakesUtf8PathsAndFailsWithZero) {
  // The name mixes two-byte and three-byte UTF-8 characters. A \x escape takes in as many hex
  // digits as follow it, so the character after each sequence must not be one.
  const fs::path own = dir_ / talvox::testing::pathFromUtf8("voix \xC3\xA9t\xC3\xA9 \xE2\x9C\x88.onnx");
  fs::copy_file(talvox::testing::standInVoicePath(1007), own);
  talvox::testing::DebugOutputCapture failedLoads;
  EXPECT_EQ(Talvox_LoadModelFromFile(nullptr, 22050), 0U);
  EXPECT_EQ(Talvox_LoadModelFromFile(path("missing.onnx").c_str(), 22050), 0U);
  EXPECT_EQ(Talvox_LoadModelFromFile(dir_.string().c_str(), 22050), 0U) << "a folder";
  EXPECT_EQ(Talvox_LoadModelFromFile(path("voice.json").c_str(), 22050), 0U) << "not a model";
  // The provider setup happens, and prints its line once, even though none of the four loads
  // succeeds.
  EXPECT_EQ(failedLoads.finish(), "[Talvox] DML provider not found, using CPU.\n") << "only the setup line";

  // utf8Of is used and not string(), because on Windows string() converts to the narrow code page
  // and not to UTF-8.
  const uint64_t handle = Talvox_LoadModelFromFile(talvox::testing::utf8Of(own).c_str(), 22050);
  EXPECT_EQ(handle, 1U) << "failures take no handle";
  const std::string file = path("own.wav");
  ASSERT_EQ(say(handle, "Hello tower.", file), TALVOX_OK);
  EXPECT_GT(readWav(file).samples().size(), 22050U / 4);
}

TEST_F(SynthesisExports, WithoutPhonemizerTextIsRefusedButIdsWork) {
  const uint64_t handle = loadStandIn(1002, 22050);
  ASSERT_NE(handle, 0U);
  Talvox_Shutdown();  // drops the phonemizer and the model
  const uint64_t again = loadStandIn(1002, 22050);
  // Starts after the reload, so the setup line printed by that load stays out of the captured
  // text.
  talvox::testing::DebugOutputCapture noPhonemizer;
  EXPECT_EQ(say(again, "Hello.", path("t.wav")), TALVOX_NO_PHONEMIZER);
  EXPECT_EQ(noPhonemizer.finish(), "[Talvox] Phonemizer not initialized.\n");
  // Under kConfig these are "^", "ɑ" and "$" with pads. The configuration is gone by now, but ids
  // go straight to the model and need no map.
  const int32_t ids[] = {1, 0, 51, 0, 2};
  EXPECT_EQ(Talvox_SynthesizeToFile(again, ids, 5, 3, 0.333F, 1.4F, 0.333F, path("i.wav").c_str()),
            TALVOX_OK);
}

// Audio as it is made ---------------------------------------------------------------------------

// What a callback received: each call's samples, and when asked, a stop after some calls.
struct Received {
  // Samples are copied on arrival, so nothing here depends on the library's buffer after the
  // callback returns.
  std::vector<std::vector<int16_t>> calls;
  // The default is a count that is not reached in practice, so a Received left alone takes the
  // whole text.
  std::size_t stopAfter = SIZE_MAX;
  int32_t ipaLengthInside = 0;  // the library called from inside the callback

  // A static function, since the export takes a plain function pointer; the object itself travels
  // through `user`. The call is stored before it is counted, so stopAfter = 1 asks for the stop on
  // the first call. Returning 1 stops and 0 goes on.
  static int32_t collect(const int16_t* samples, int32_t count, void* user) {
    auto* self = static_cast<Received*>(user);
    self->calls.emplace_back(samples, samples + count);
    // With kLexicon the answer is "həlˈoʊ", 9 bytes in UTF-8, so 64 is ample. Calling an export
    // from here would hang or fail if the library held its phonemizer lock during the callback.
    char ipa[64];
    self->ipaLengthInside = Talvox_TextToIPA("hello", ipa, sizeof ipa);
    return self->calls.size() >= self->stopAfter ? 1 : 0;
  }
  [[nodiscard]] std::vector<int16_t> joined() const {
    std::vector<int16_t> all;
    for (const auto& c : calls) all.insert(all.end(), c.begin(), c.end());
    return all;
  }
};

// A null radio means clean speech here, while the radio file export takes null as the default
// radio settings.
int32_t stream(uint64_t handle, const char* text, Received& into, const TalvoxRadioParams* radio = nullptr,
               int32_t speaker = 0) {
  return Talvox_TextToStream(handle, text, speaker, 0.333F, 1.0F, 0.333F, radio, &Received::collect, &into);
}

TEST_F(SynthesisExports, StreamSpeaksPhraseByPhraseWhatTheFileHolds) {
  const uint64_t handle = loadStandIn(1001, 22050);
  ASSERT_NE(handle, 0U);
  // Two phrases closed by a mark and one left open, so the last call has no pause to carry.
  const char* text = "Hello tower. Roger! Hello";
  Received got;
  ASSERT_EQ(stream(handle, text, got), TALVOX_OK);
  ASSERT_EQ(got.calls.size(), 3U) << "one call per phrase";
  // The pause is 0.35 seconds: 22050 × 0.35 is 7717.5, cut to 7717 zero samples.
  EXPECT_TRUE(std::all_of(got.calls[0].end() - 7717, got.calls[0].end(), [](int16_t s) { return s == 0; }))
      << "a closed phrase ends with its pause";
  EXPECT_GT(got.ipaLengthInside, 0) << "the callback runs with no lock of the library held";
  const std::string file = path("same.wav");
  ASSERT_EQ(say(handle, text, file), TALVOX_OK);
  EXPECT_EQ(readWav(file).samples(), got.joined());
  // The order is the text's: the phrases alone, each streamed, are the calls one by one.
  for (const auto& [phrase, index] : {std::pair{"Hello tower.", 0}, std::pair{"Roger!", 1}}) {
    Received alone;
    ASSERT_EQ(stream(handle, phrase, alone), TALVOX_OK);
    ASSERT_EQ(alone.calls.size(), 1U);
    const auto& call = got.calls[static_cast<std::size_t>(index)];
    // Spoken alone, the phrase is the last of its text and gets no pause. The 7717 pause samples
    // are therefore taken off the longer stream's call before comparing.
    EXPECT_EQ(std::vector<int16_t>(call.begin(), call.end() - 7717), alone.calls[0]) << phrase;
  }
}

TEST_F(SynthesisExports, TheCallbackStopsTheRest) {
  const uint64_t handle = loadStandIn(1001, 22050);
  Received got;
  got.stopAfter = 1;
  EXPECT_EQ(stream(handle, "Hello. Tower. Roger.", got), TALVOX_OK) << "a stop is a success";
  EXPECT_EQ(got.calls.size(), 1U);
  // stopAfter is compared with the number of stored calls, so the old ones must go before the
  // object is used again.
  got.calls.clear();
  got.stopAfter = 2;
  const TalvoxRadioParams radio = Talvox_RadioDefaultParams();
  // Left to finish, this text would give three calls: two phrases and the squelch tail. The stop
  // at the second call must suppress the third.
  EXPECT_EQ(stream(handle, "Hello. Tower.", got, &radio), TALVOX_OK);
  EXPECT_EQ(got.calls.size(), 2U) << "no squelch tail after a stop";
}

// Every failure of the file export, through both exports: the same code, and no audio at all.
TEST_F(SynthesisExports, StreamFailsLikeTheFile) {
  const uint64_t handle = loadStandIn(1001, 22050);
  const uint64_t rateZero = loadStandIn(1001, 0);
  TalvoxRadioParams badRadio = Talvox_RadioDefaultParams();
  // A high cut this low is refused as a bad argument, which gives the table an invalid radio next
  // to otherwise good input.
  badRadio.high_cut_hz = 100.0F;
  struct Case {
    const char* what;
    uint64_t handle;
    const char* text;
    int32_t speaker;
    const TalvoxRadioParams* radio;
    int32_t code;
  };
  const Case cases[] = {
      {"null text", handle, nullptr, 0, nullptr, TALVOX_BAD_ARGUMENT},
      {"bad radio", handle, "Hello.", 0, &badRadio, TALVOX_BAD_ARGUMENT},
      {"unknown handle", 4242, "Hello.", 0, nullptr, TALVOX_UNKNOWN_HANDLE},
      {"no phrases", handle, "  ?! ", 0, nullptr, TALVOX_NO_AUDIO},
      {"runtime error", handle, "Hello. Tower.", 904, nullptr, TALVOX_RUNTIME_ERROR},
      {"no sample rate", rateZero, "Hello. Tower.", 0, nullptr, TALVOX_WRITE_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = path("fail.wav");
    // The choice matters: passing a null radio to the radio export would select its default
    // settings, not plain speech.
    const int32_t fileCode =
        c.radio != nullptr
            ? Talvox_TextToRadioFile(c.handle, c.text, c.speaker, 0.333F, 1.0F, 0.333F, c.radio, file.c_str())
            : Talvox_TextToFile(c.handle, c.text, c.speaker, 0.333F, 1.0F, 0.333F, file.c_str());
    EXPECT_EQ(fileCode, c.code);
    EXPECT_FALSE(fs::exists(file));
    Received got;
    EXPECT_EQ(stream(c.handle, c.text, got, c.radio, c.speaker), c.code);
    // These cases fail before the first phrase is handed over. A failure in a later phrase would
    // come after the earlier ones had been delivered.
    EXPECT_TRUE(got.calls.empty());
  }
  EXPECT_EQ(Talvox_TextToStream(handle, "Hello.", 0, 0.333F, 1.0F, 0.333F, nullptr, nullptr, nullptr),
            TALVOX_BAD_ARGUMENT)
      << "a null callback is a null destination";
  Talvox_Shutdown();
  Received got;
  EXPECT_EQ(stream(1, "Hello.", got), TALVOX_NO_PHONEMIZER);
  EXPECT_TRUE(got.calls.empty());
}

TEST_F(SynthesisExports, RadioIsTheSameForFileAndStreamAndFollowsItsSeed) {
  const uint64_t handle = loadStandIn(1001, 22050);
  TalvoxRadioParams radio = Talvox_RadioDefaultParams();
  const char* text = "Hello tower. Roger.";
  auto radioFile = [&](const char* name, const TalvoxRadioParams* params) {
    const std::string file = path(name);
    // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and cannot be used in
    // a lambda that returns samples.
    EXPECT_EQ(Talvox_TextToRadioFile(handle, text, 0, 0.333F, 1.0F, 0.333F, params, file.c_str()), TALVOX_OK);
    return readWav(file).samples();
  };
  const std::vector<int16_t> first = radioFile("a.wav", &radio);
  EXPECT_EQ(radioFile("b.wav", &radio), first);
  EXPECT_EQ(radioFile("defaults.wav", nullptr), first) << "null means the defaults";
  Received got;
  ASSERT_EQ(stream(handle, text, got, &radio), TALVOX_OK);
  EXPECT_EQ(got.joined(), first);
  // The tail's length comes from its milliseconds with integer division: 100 ms, for example,
  // would be 2205 samples at this rate.
  EXPECT_EQ(got.calls.back().size(), static_cast<std::size_t>(radio.squelch_tail_ms) * 22050 / 1000)
      << "the squelch tail comes last";
  radio.seed += 1;
  // One step of the seed is enough to change the samples, so the equal results above come from the
  // equal seed.
  EXPECT_NE(radioFile("c.wav", &radio), first);
}

// The library set up afresh with voice `v`'s lexicon, configuration and model: its handle, 0 when
// any of them failed.
uint64_t libraryWithVoice(const BuiltInVoice& v) {
  // Besides dropping the previous voice, this restarts the handle count, on which the test that
  // expects handle 1 for each voice relies.
  Talvox_Shutdown();
  if (Talvox_InitPhonemizerFromResource(v.lexicon, v.config) != TALVOX_OK) return 0;
  return Talvox_LoadEmbeddedModel(v.model, v.sampleRate);
}

// The radio voice on real speech, squelch tail included: outside 200 - 4,000 Hz it keeps a sliver of the
// clean voice's energy, with every voice (a high voice holds much of its energy just below the band).
TEST(SynthesisExportsBuiltIn, RadioSpeechStaysInTheVoiceBand) {
  using talvox::testing::bandEnergy;
  using talvox::testing::decibels;
  const char* text =
      "Speedbird two one, wind two seven zero at one five, runway two seven left, cleared to land.";
  const TalvoxRadioParams params = Talvox_RadioDefaultParams();
  for (const BuiltInVoice& v : kBuiltInVoices) {
    SCOPED_TRACE(v.model);
    const uint64_t handle = libraryWithVoice(v);
    ASSERT_NE(handle, 0U);
    Received clean;
    Received radio;
    // Both runs share the speaker, text and scales, so the radio is the one setting that differs
    // between them.
    ASSERT_EQ(
        Talvox_TextToStream(handle, text, 0, 0.0F, v.lengthScale, 0.0F, nullptr, &Received::collect, &clean),
        0);
    ASSERT_EQ(
        Talvox_TextToStream(handle, text, 0, 0.0F, v.lengthScale, 0.0F, &params, &Received::collect, &radio),
        0);
    const std::vector<int16_t> c = clean.joined();
    const std::vector<int16_t> r = radio.joined();
    const double nyquist = v.sampleRate / 2.0;
    // Gives the radio's energy in a band relative to the clean voice's in the same band, so a
    // voice's own loudness and timbre largely cancel out. As an energy ratio, -24 dB is about
    // 1/250 and -10 dB is 1/10.
    auto against = [&](double from, double to) {
      return decibels(bandEnergy(std::span<const int16_t>(r), v.sampleRate, from, to) /
                      bandEnergy(std::span<const int16_t>(c), v.sampleRate, from, to));
    };
    const double below = against(0, 200);
    const double above = against(4000, nyquist);
    const double inside = against(300, 3400);
    std::printf("voice %d, radio vs clean: below 200 Hz %.1f dB, above 4 kHz %.1f dB, 300-3400 Hz %.1f dB\n",
                v.model, below, above, inside);
    EXPECT_LE(below, -24.0);
    EXPECT_LE(above, -24.0);
    EXPECT_GT(inside, -10.0) << "the voice itself comes through";
  }
  // There is no fixture behind these tests, so they drop the last voice themselves.
  Talvox_Shutdown();
}

// The built-in lexicon, configuration and model of each voice together.
TEST(SynthesisExportsBuiltIn, EachVoiceSpeaksAnAtcPhrase) {
  const fs::path dir = fs::temp_directory_path() / "talvox_exports_builtin";
  fs::create_directories(dir);
  for (const BuiltInVoice& v : kBuiltInVoices) {
    SCOPED_TRACE(v.model);
    const uint64_t handle = libraryWithVoice(v);
    ASSERT_EQ(handle, 1U);
    const std::string file = (dir / (std::to_string(v.model) + ".wav")).string();
    ASSERT_EQ(Talvox_TextToFile(handle, "Speedbird two one, cleared to land. Wind calm.", 0, 0.333F,
                                v.lengthScale, 0.333F, file.c_str()),
              TALVOX_OK);
    const auto wav = readWav(file);
    EXPECT_EQ(wav.u32(24), static_cast<std::uint32_t>(v.sampleRate));
    // One sample per tick of the rate: at 22050 Hz this asks for more than 22050 samples. The
    // pause between the two sentences counts towards it.
    EXPECT_GT(wav.samples().size(), static_cast<std::size_t>(v.sampleRate)) << "more than a second of speech";
  }
  Talvox_Shutdown();
  fs::remove_all(dir);
}

}  // namespace
