// Exports of the synthesis half: voice models, text and ids to WAV files or to a callback, the radio
// voice, unloading and shutdown.
#include <cstdint>

#include "export_guard.h"
#include "library_state.h"
#include "radio.h"
#include "resources.h"
#include "synthesis.h"
#include "synthesis_phonemes.h"
#include "synthesis_stream.h"
#include "talvox.h"
#include "voice.h"
#include "voice_model.h"

namespace talvox {
namespace {

// The engine is built on the first call, and the language lets only one thread build it. The
// exports call this inside their guarded bodies, so a throwing constructor becomes their failure
// result and the next call tries again.
SynthesisEngine& engine() {
  static SynthesisEngine instance(ort::systemProviderLoader(), findVoiceModelResource, ModelPages::image);
  return instance;
}

// Filled by position, so the order must follow the fields of RadioSettings;
// Talvox_RadioDefaultParams is the reverse mapping and has to change with it.
RadioSettings settingsOf(const TalvoxRadioParams& p) {
  return {p.low_cut_hz, p.high_cut_hz, p.compression, p.noise_level, p.distortion, p.squelch_tail_ms, p.seed};
}

}  // namespace
}  // namespace talvox

extern "C" {

TALVOX_API uint64_t Talvox_LoadEmbeddedModel(int32_t modelResourceId, int32_t sampleRate) {
  return talvox::guardExport<uint64_t>(0, [&] {
    return talvox::engine().LoadVoiceModel(modelResourceId, sampleRate,
                                           talvox::builtInVoiceIds(modelResourceId));
  });
}

TALVOX_API uint64_t Talvox_LoadModelFromFile(const char* modelPath, int32_t sampleRate) {
  return talvox::guardExport<uint64_t>(0, [&] {
    // The ids are looked up before the engine starts loading, because arguments are evaluated
    // first; an exception from either step gives the handle 0.
    return talvox::engine().loadVoiceModelFromFile(modelPath, sampleRate, talvox::voiceIdsBeside(modelPath));
  });
}

TALVOX_API int32_t Talvox_TextToFile(uint64_t handle, const char* text, int32_t speakerId, float noiseScale,
                                     float lengthScale, float noiseW, const char* wavPath) {
  return talvox::guardExport<int32_t>(TALVOX_UNEXPECTED, [&] {
    talvox::LibraryPhonemes phonemes;
    return talvox::SynthesizeText(talvox::engine(), phonemes,
                                  {handle, text, speakerId, {noiseScale, lengthScale, noiseW}}, wavPath);
  });
}

TALVOX_API TalvoxRadioParams Talvox_RadioDefaultParams(void) {
  // Default-constructed settings are the source of these values, the same ones
  // Talvox_TextToRadioFile takes for a null radio.
  const talvox::RadioSettings d;
  return {d.lowCutHz, d.highCutHz, d.compression, d.noiseLevel, d.distortion, d.squelchTailMs, d.seed};
}

TALVOX_API int32_t Talvox_TextToRadioFile(uint64_t handle, const char* text, int32_t speakerId,
                                          float noiseScale, float lengthScale, float noiseW,
                                          const TalvoxRadioParams* radio, const char* path) {
  return talvox::guardExport<int32_t>(TALVOX_UNEXPECTED, [&] {
    talvox::LibraryPhonemes phonemes;
    // A null radio means default radio settings here, not a plain voice. The request holds the
    // address of this local, so it must stay alive until SynthesizeText returns.
    const talvox::RadioSettings settings =
        radio != nullptr ? talvox::settingsOf(*radio) : talvox::RadioSettings{};
    return talvox::SynthesizeText(talvox::engine(), phonemes,
                                  {handle, text, speakerId, {noiseScale, lengthScale, noiseW}, &settings},
                                  path);
  });
}

TALVOX_API int32_t Talvox_TextToStream(uint64_t handle, const char* text, int32_t speakerId, float noiseScale,
                                       float lengthScale, float noiseW, const TalvoxRadioParams* radio,
                                       TalvoxAudioCallback callback, void* user) {
  return talvox::guardExport<int32_t>(TALVOX_UNEXPECTED, [&] {
    talvox::LibraryPhonemes phonemes;
    // Declared outside the condition because the request points to it. Here a null radio passes no
    // settings at all, unlike in Talvox_TextToRadioFile.
    talvox::RadioSettings settings;
    if (radio != nullptr) settings = talvox::settingsOf(*radio);
    return talvox::streamText(
        talvox::engine(), phonemes,
        {handle, text, speakerId, {noiseScale, lengthScale, noiseW}, radio != nullptr ? &settings : nullptr},
        callback, user);
  });
}

TALVOX_API int32_t Talvox_SynthesizeToFile(uint64_t handle, const int32_t* ids, int32_t idCount,
                                           int32_t speakerId, float noiseScale, float lengthScale,
                                           float noiseW, const char* wavPath) {
  // Exceptions come back as TALVOX_RUNTIME_ERROR here, where the text exports give
  // TALVOX_UNEXPECTED. The ids arrive ready-made, so no LibraryPhonemes is needed.
  return talvox::guardExport<int32_t>(TALVOX_RUNTIME_ERROR, [&] {
    return talvox::SynthesizeIds(talvox::engine(), handle, ids, idCount, speakerId,
                                 {noiseScale, lengthScale, noiseW}, wavPath);
  });
}

TALVOX_API void Talvox_UnloadModel(uint64_t handle) {
  // The guard without a result swallows exceptions, so the caller gets no sign of a failure.
  talvox::guardExport([&] { talvox::engine().unloadModel(handle); });
}

TALVOX_API void Talvox_Shutdown(void) {
  // Models and runtime under the session lock, then the phonemizer under its own: never both.
  talvox::guardExport([] { talvox::engine().shutdown(); });
  // Runs even when the engine's shutdown throws, because the guard above has already swallowed the
  // exception.
  talvox::shutdownPhonemizer();
}

}  // extern "C"
