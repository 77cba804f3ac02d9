// The built-in voices are built in ONNX Runtime's own format, used in place; a user's voice comes as
// a plain .onnx file. Both forms of each built-in voice must give the same samples, bit for bit, with
// the noise off: the conversion keeps the graph and its weights, and the session builds the same
// kernels from either.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "built_in_voices.h"
#include "resources.h"
#include "voice_model.h"

namespace talvox {
namespace {

// The .onnx file each built-in model was made from, as the build's voice manifest names it.
std::string sourceFileOf(int model) {
  std::ifstream file(TALVOX_VOICE_MANIFEST);
  const nlohmann::json manifest = nlohmann::json::parse(file);
  for (const auto& voice : manifest.at("voices")) {
    if (voice.at("model").get<int>() == model) return voice.at("model_file").get<std::string>();
  }
  return {};
}

ort::ProviderLoader noProvider() {
  return {[](const char*) -> void* { return nullptr; }, nullptr};
}

// Start, pad, a run of sounds with pads between them, end: ids every configuration maps.
std::vector<std::int64_t> phraseIds(std::size_t sounds) {
  std::vector<std::int64_t> ids = {1, 0};
  const std::int64_t pattern[] = {20, 59, 24, 120, 27, 100, 3, 50, 88, 14};
  for (std::size_t i = 0; i < sounds; ++i) {
    ids.push_back(pattern[i % std::size(pattern)]);
    ids.push_back(0);
  }
  ids.push_back(2);
  return ids;
}

// The built-in models' pages are let go after each load, as in the library: the runs read the weights
// again from the file.
TEST(ModelForm, BuiltInVoicesSoundLikeTheirOnnxFiles) {
  SynthesisEngine engine(noProvider(), findVoiceModelResource, ModelPages::image);
  const Scales noiseOff{0.0F, 1.0F, 0.0F};
  for (const BuiltInVoice& voice : kBuiltInVoices) {
    SCOPED_TRACE(voice.model);
    ASSERT_TRUE(isRuntimeFormat(findVoiceModelResource(voice.model)));
    const auto builtIn = engine.findModel(engine.LoadVoiceModel(voice.model, 22050));
    const auto fromFile =
        engine.findModel(engine.loadVoiceModelFromFile(sourceFileOf(voice.model).c_str(), 22050));
    ASSERT_NE(builtIn, nullptr);
    ASSERT_NE(fromFile, nullptr) << sourceFileOf(voice.model);
    EXPECT_EQ(builtIn->takesSpeakerId, fromFile->takesSpeakerId);
    // A short phrase and a long one (other shapes through every layer), the same speaker each way.
    for (const std::size_t sounds : {3U, 40U}) {
      const auto ids = phraseIds(sounds);
      const RunResult a = engine.RunVoiceModel(*builtIn, ids, 0, noiseOff);
      const RunResult b = engine.RunVoiceModel(*fromFile, ids, 0, noiseOff);
      ASSERT_EQ(a.code, 0);
      ASSERT_EQ(b.code, 0);
      EXPECT_GT(a.samples.size(), 256U * sounds);
      EXPECT_EQ(a.shape, b.shape);
      EXPECT_TRUE(a.samples == b.samples) << sounds << " sounds";
    }
  }
}

// A text's phrases run one after another on the buffers the previous phrase left in the arena; the
// samples must be those of runs that each start from a given-back arena, whatever shapes came before
// (a long phrase leaves larger, stale buffers behind for a short one).
TEST(ModelForm, KeptBuffersGiveTheSameSamplesAsFreshOnes) {
  SynthesisEngine engine(noProvider(), findVoiceModelResource, ModelPages::image);
  const Scales noiseOff{0.0F, 1.0F, 0.0F};
  for (const BuiltInVoice& voice : kBuiltInVoices) {
    SCOPED_TRACE(voice.model);
    const auto model = engine.findModel(engine.LoadVoiceModel(voice.model, 22050));
    ASSERT_NE(model, nullptr);
    const std::size_t text[] = {40U, 3U, 25U, 3U};
    std::vector<RunResult> fresh;
    for (const std::size_t sounds : text) {
      fresh.push_back(engine.RunVoiceModel(*model, phraseIds(sounds), 0, noiseOff, RunMemory::giveBack));
      ASSERT_EQ(fresh.back().code, 0);
      EXPECT_GT(fresh.back().samples.size(), 256U * sounds);
    }
    for (std::size_t i = 0; i < std::size(text); ++i) {
      const bool last = i + 1 == std::size(text);
      const RunResult kept = engine.RunVoiceModel(*model, phraseIds(text[i]), 0, noiseOff,
                                                  last ? RunMemory::giveBack : RunMemory::keep);
      ASSERT_EQ(kept.code, 0);
      EXPECT_TRUE(kept.samples == fresh[i].samples) << "phrase " << i << ", " << text[i] << " sounds";
    }
  }
}

}  // namespace
}  // namespace talvox
