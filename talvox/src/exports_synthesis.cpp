// Exports of the synthesis half: voice models, text and ids to WAV files, unloading and shutdown.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export_guard.h"
#include "library_state.h"
#include "resources.h"
#include "synthesis.h"
#include "talvox.h"
#include "voice_model.h"

namespace talvox {
namespace {

SynthesisEngine& engine() {
  static SynthesisEngine instance(ort::systemProviderLoader(), findVoiceModelResource);
  return instance;
}

// The library's phonemizer, one phrase at a time under phonemizerLock.
class LibraryPhonemes final : public PhonemeIdSource {
 public:
  bool available() override {
    std::lock_guard lock(phonemizerLock);
    return phonemizer != nullptr;
  }

  std::optional<std::vector<std::int64_t>> phraseIds(const std::string& phrase) override {
    std::lock_guard lock(phonemizerLock);
    if (phonemizer == nullptr) return std::nullopt;
    return phonemizer->PhonemesToIds(phonemizer->PhonemizeText(phrase));
  }
};

}  // namespace
}  // namespace talvox

extern "C" {

TALVOX_EXPORT uint64_t Talvox_LoadEmbeddedModel(int32_t modelResourceId, int32_t sampleRate) {
  return talvox::guardExport<uint64_t>(
      0, [&] { return talvox::engine().LoadVoiceModel(modelResourceId, sampleRate); });
}

TALVOX_EXPORT uint64_t Talvox_LoadModelFromFile(const char* modelPath, int32_t sampleRate) {
  return talvox::guardExport<uint64_t>(
      0, [&] { return talvox::engine().loadVoiceModelFromFile(modelPath, sampleRate); });
}

TALVOX_EXPORT int32_t Talvox_TextToFile(uint64_t handle, const char* text, int32_t speakerId,
                                        float noiseScale, float lengthScale, float noiseW,
                                        const char* wavPath) {
  return talvox::guardExport<int32_t>(TALVOX_UNEXPECTED, [&] {
    talvox::LibraryPhonemes phonemes;
    return talvox::SynthesizeText(talvox::engine(), phonemes, handle, text, speakerId,
                                  {noiseScale, lengthScale, noiseW}, wavPath);
  });
}

TALVOX_EXPORT int32_t Talvox_SynthesizeToFile(uint64_t handle, const int32_t* ids, int32_t idCount,
                                              int32_t speakerId, float noiseScale, float lengthScale,
                                              float noiseW, const char* wavPath) {
  return talvox::guardExport<int32_t>(TALVOX_RUNTIME_ERROR, [&] {
    return talvox::SynthesizeIds(talvox::engine(), handle, ids, idCount, speakerId,
                                 {noiseScale, lengthScale, noiseW}, wavPath);
  });
}

TALVOX_EXPORT void Talvox_UnloadModel(uint64_t handle) {
  talvox::guardExport([&] { talvox::engine().unloadModel(handle); });
}

TALVOX_EXPORT void Talvox_Shutdown(void) {
  // Models and runtime under the session lock, then the phonemizer under its own: never both.
  talvox::guardExport([] { talvox::engine().shutdown(); });
  talvox::shutdownPhonemizer();
}

}  // extern "C"
