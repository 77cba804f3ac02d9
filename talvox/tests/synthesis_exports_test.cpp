// The synthesis exports through the shared library, as the client application calls them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/debug_output_capture.h"
#include "support/stand_in_voices.h"
#include "talvox.h"
#include "wav_test_util.h"

namespace {

namespace fs = std::filesystem;
using talvox::readWav;

// The stand-in graph of a voice, through the file export: exact behaviour whatever the build carries.
uint64_t loadStandIn(int model, int32_t sampleRate) {
  return Talvox_LoadModelFromFile(talvox::testing::standInVoicePath(model).c_str(), sampleRate);
}

// A tiny lexicon and voice configuration, so these tests need none of the large built-ins.
constexpr const char* kLexicon = R"({"hello": "həlˈoʊ", "tower": "tˈaʊɚ", "roger": "ɹˈɑːdʒɚ"})";
constexpr const char* kConfig = R"({
  "audio": {"sample_rate": 22050},
  "phoneme_id_map": {
    "_": [0], "^": [1], "$": [2], " ": [3], "!": [4], ",": [8], ".": [10], "?": [13],
    "a": [14], "b": [15], "d": [17], "e": [18], "h": [20], "i": [21], "l": [24], "n": [26],
    "o": [27], "s": [31], "t": [32], "w": [35], "ɑ": [51], "ə": [59], "ɚ": [60], "ʊ": [100],
    "ɹ": [88], "ʒ": [108], "ˈ": [120], "ː": [122]
  }
})";

class SynthesisExports : public ::testing::Test {
 protected:
  void SetUp() override {
    Talvox_Shutdown();
    dir_ = fs::temp_directory_path() /
           ("talvox_exports_test_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(dir_ / "lexicon.json") << kLexicon;
    std::ofstream(dir_ / "voice.json") << kConfig;
    ASSERT_EQ(Talvox_InitPhonemizerFromFile((dir_ / "lexicon.json").string().c_str(),
                                            (dir_ / "voice.json").string().c_str()),
              TALVOX_OK);
  }
  void TearDown() override {
    Talvox_Shutdown();
    fs::remove_all(dir_);
  }

  std::string path(const char* name) const { return (dir_ / name).string(); }
  int32_t say(uint64_t handle, const char* text, const std::string& file) {
    return Talvox_TextToFile(handle, text, 0, 0.333F, 1.0F, 0.333F, file.c_str());
  }

  fs::path dir_;
};

TEST_F(SynthesisExports, HandlesCountFromOneAndUnloadIsPerHandle) {
  const uint64_t first = loadStandIn(1001, 22050);
  const uint64_t second = loadStandIn(1001, 22050);
  EXPECT_EQ(first, 1U);
  EXPECT_EQ(second, 2U);
  const std::string file = path("a.wav");
  ASSERT_EQ(say(first, "Hello tower.", file), TALVOX_OK);
  const auto wav = readWav(file);
  EXPECT_EQ(wav.tag(0), "RIFF");
  EXPECT_EQ(wav.u32(24), 22050U);
  EXPECT_GT(wav.samples().size(), 22050U / 4);

  Talvox_UnloadModel(first);
  Talvox_UnloadModel(first);
  Talvox_UnloadModel(4242);
  EXPECT_EQ(say(first, "Hello.", file), TALVOX_UNKNOWN_HANDLE);
  EXPECT_EQ(say(second, "Hello.", file), TALVOX_OK);
}

TEST_F(SynthesisExports, ShutdownStartsOverWithTheSetupLineAgain) {
  ASSERT_EQ(loadStandIn(1001, 22050), 1U);
  ASSERT_EQ(loadStandIn(1007, 22050), 2U);
  Talvox_Shutdown();
  EXPECT_EQ(say(1, "Hello.", path("x.wav")), TALVOX_NO_PHONEMIZER) << "the phonemizer went too";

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
  const int32_t ids[] = {1, 0, 20, 0, 59, 0, 2};

  talvox::testing::DebugOutputCapture failedLoads;
  EXPECT_EQ(Talvox_LoadEmbeddedModel(9999, 22050), 0U);
  EXPECT_EQ(Talvox_LoadEmbeddedModel(-1, 22050), 0U);
  EXPECT_EQ(failedLoads.finish(), "") << "failed loads say nothing";

  EXPECT_EQ(Talvox_SynthesizeToFile(handle, ids, 0, 0, 0.333F, 1.0F, 0.333F, file.c_str()), TALVOX_BAD_IDS);
  EXPECT_EQ(Talvox_SynthesizeToFile(777, ids, 0, 0, 0.333F, 1.0F, 0.333F, file.c_str()),
            TALVOX_UNKNOWN_HANDLE);
  EXPECT_EQ(Talvox_SynthesizeToFile(handle, ids, 7, 0, 0.333F, 1.0F, 0.333F, nullptr), TALVOX_BAD_IDS);
  EXPECT_EQ(Talvox_SynthesizeToFile(handle, ids, 7, 904, 0.333F, 1.0F, 0.333F, file.c_str()),
            TALVOX_RUNTIME_ERROR);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(Talvox_SynthesizeToFile(handle, ids, 7, 903, 0.333F, 1.0F, 0.333F, file.c_str()), TALVOX_OK);

  const uint64_t rateZero = loadStandIn(1001, 0);
  ASSERT_NE(rateZero, 0U);
  EXPECT_EQ(say(rateZero, "Hello. Tower.", path("zero.wav")), TALVOX_WRITE_FAILED);
  EXPECT_EQ(Talvox_SynthesizeToFile(rateZero, ids, 7, 0, 0.333F, 1.0F, 0.333F, path("zero.wav").c_str()),
            TALVOX_WRITE_FAILED);
  EXPECT_EQ(say(handle, "Hello.", path("missing/dir/out.wav")), TALVOX_WRITE_FAILED);
  EXPECT_FALSE(fs::exists(path("zero.wav")));

  EXPECT_EQ(Talvox_TextToFile(handle, nullptr, 0, 0.333F, 1.0F, 0.333F, file.c_str()), TALVOX_BAD_ARGUMENT);
  talvox::testing::DebugOutputCapture noPhrases;
  EXPECT_EQ(say(handle, "  ?! ", file), TALVOX_NO_AUDIO);
  EXPECT_EQ(noPhrases.finish(), "[Talvox] No phrases to synthesize.\n");
}

TEST_F(SynthesisExports, ModelFromFileTakesUtf8PathsAndFailsWithZero) {
  const fs::path own = dir_ / talvox::testing::pathFromUtf8("voix \xC3\xA9t\xC3\xA9 \xE2\x9C\x88.onnx");
  fs::copy_file(talvox::testing::standInVoicePath(1007), own);
  talvox::testing::DebugOutputCapture failedLoads;
  EXPECT_EQ(Talvox_LoadModelFromFile(nullptr, 22050), 0U);
  EXPECT_EQ(Talvox_LoadModelFromFile(path("missing.onnx").c_str(), 22050), 0U);
  EXPECT_EQ(Talvox_LoadModelFromFile(dir_.string().c_str(), 22050), 0U) << "a folder";
  EXPECT_EQ(Talvox_LoadModelFromFile(path("voice.json").c_str(), 22050), 0U) << "not a model";
  EXPECT_EQ(failedLoads.finish(), "[Talvox] DML provider not found, using CPU.\n") << "only the setup line";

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
  talvox::testing::DebugOutputCapture noPhonemizer;
  EXPECT_EQ(say(again, "Hello.", path("t.wav")), TALVOX_NO_PHONEMIZER);
  EXPECT_EQ(noPhonemizer.finish(), "[Talvox] Phonemizer not initialized.\n");
  const int32_t ids[] = {1, 0, 51, 0, 2};
  EXPECT_EQ(Talvox_SynthesizeToFile(again, ids, 5, 3, 0.333F, 1.4F, 0.333F, path("i.wav").c_str()),
            TALVOX_OK);
}

// The built-in lexicon, configuration and model of each voice together.
TEST(SynthesisExportsBuiltIn, EachVoiceSpeaksAnAtcPhrase) {
  struct Voice {
    int lexicon, config, model;
    float lengthScale;
  };
  const fs::path dir = fs::temp_directory_path() / "talvox_exports_builtin";
  fs::create_directories(dir);
  for (Voice v :
       {Voice{1003, 1004, 1001, 1.0F}, Voice{1006, 1005, 1002, 1.4F}, Voice{1003, 1008, 1007, 1.0F}}) {
    SCOPED_TRACE(v.model);
    Talvox_Shutdown();
    ASSERT_EQ(Talvox_InitPhonemizerFromResource(v.lexicon, v.config), TALVOX_OK);
    const uint64_t handle = Talvox_LoadEmbeddedModel(v.model, 22050);
    ASSERT_EQ(handle, 1U);
    const std::string file = (dir / (std::to_string(v.model) + ".wav")).string();
    ASSERT_EQ(Talvox_TextToFile(handle, "Speedbird two one, cleared to land. Wind calm.", 0, 0.333F,
                                v.lengthScale, 0.333F, file.c_str()),
              TALVOX_OK);
    const auto wav = readWav(file);
    EXPECT_EQ(wav.u32(24), 22050U);
    EXPECT_GT(wav.samples().size(), 22050U) << "more than a second of speech";
  }
  Talvox_Shutdown();
  fs::remove_all(dir);
}

}  // namespace
