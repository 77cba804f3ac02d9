#include "synthesis.h"

#include <span>

#include "debug_log.h"
#include "wav_writer.h"

namespace talvox {
namespace {

bool endsPhrase(char c) {
  return c == '.' || c == '!' || c == '?';
}

void trimTrailingSpaces(std::string& s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
}

}  // namespace

std::vector<Phrase> SplitPhrases(std::string_view text) {
  std::vector<Phrase> phrases;
  std::string current;
  for (char c : text) {
    if (c == ' ' && current.empty()) continue;
    if (endsPhrase(c)) {
      trimTrailingSpaces(current);
      // A mark with nothing before it ("...", "?!") adds no phrase of its own.
      if (current.empty()) continue;
      current.push_back(c);
      phrases.push_back({std::move(current), kSentencePauseSeconds});
      current.clear();
      continue;
    }
    current.push_back(c);
  }
  trimTrailingSpaces(current);
  if (!current.empty()) phrases.push_back({std::move(current), 0.0F});
  return phrases;
}

std::int64_t pauseSampleCount(std::int32_t sampleRate, float pauseSeconds) noexcept {
  const float samples = static_cast<float>(sampleRate) * pauseSeconds;
  if (!(samples > 0.0F)) return 0;
  return static_cast<std::int64_t>(samples);
}

int SynthesizeText(SynthesisEngine& engine, PhonemeIdSource& phonemes, std::uint64_t handle, const char* text,
                   std::int32_t speakerId, const Scales& scales, const char* path) {
  try {
    if (!phonemes.available()) {
      debugOutput("[Talvox] Phonemizer not initialized.\n");
      return TALVOX_NO_PHONEMIZER;
    }
    if (text == nullptr || path == nullptr) return TALVOX_BAD_ARGUMENT;
    // Held to the end, so an unload on another thread cannot free it under the runs.
    const std::shared_ptr<const VoiceModel> model = engine.findModel(handle);
    if (model == nullptr) return TALVOX_UNKNOWN_HANDLE;

    const std::vector<Phrase> phrases = SplitPhrases(text);
    if (phrases.empty()) {
      debugOutput("[Talvox] No phrases to synthesize.\n");
      return TALVOX_NO_AUDIO;
    }

    std::vector<float> audio;
    for (std::size_t i = 0; i < phrases.size(); ++i) {
      const std::optional<std::vector<std::int64_t>> ids = phonemes.phraseIds(phrases[i].text);
      if (!ids) {
        // Shut down or failed re-initialisation on another thread since the last phrase.
        debugOutput("[Talvox] Phonemizer not initialized.\n");
        return TALVOX_NO_PHONEMIZER;
      }
      if (!ids->empty()) {
        RunResult run = engine.RunVoiceModel(*model, *ids, speakerId, scales);
        if (run.code != 0) return run.code;
        if (audio.size() + run.samples.size() > kWavMaxSamples) return TALVOX_WRITE_FAILED;
        audio.insert(audio.end(), run.samples.begin(), run.samples.end());
      }
      const bool last = i + 1 == phrases.size();
      if (phrases[i].pauseSeconds > 0.0F && !last) {
        const std::int64_t pause = pauseSampleCount(model->sampleRate, phrases[i].pauseSeconds);
        if (audio.size() + static_cast<std::uint64_t>(pause) > kWavMaxSamples) {
          return TALVOX_WRITE_FAILED;
        }
        audio.insert(audio.end(), static_cast<std::size_t>(pause), 0.0F);
      }
    }
    if (audio.empty()) {
      debugOutput("[Talvox] All phrases produced empty audio.\n");
      return TALVOX_NO_AUDIO;
    }
    return WriteWav(path, model->sampleRate, audio) ? TALVOX_OK : TALVOX_WRITE_FAILED;
  } catch (...) {
    return TALVOX_UNEXPECTED;
  }
}

int SynthesizeIds(SynthesisEngine& engine, std::uint64_t handle, const std::int32_t* ids, std::int32_t count,
                  std::int32_t speakerId, const Scales& scales, const char* path) {
  try {
    const std::shared_ptr<const VoiceModel> model = engine.findModel(handle);
    if (model == nullptr) return TALVOX_UNKNOWN_HANDLE;
    if (ids == nullptr || count < 1 || path == nullptr) return TALVOX_BAD_IDS;

    const std::span<const std::int32_t> given(ids, static_cast<std::size_t>(count));
    const std::vector<std::int64_t> wide(given.begin(), given.end());
    // The samples go to the file straight from the runtime's buffer, under the session lock.
    return engine.RunVoiceModel(
        *model, wide, speakerId, scales, [&](std::span<const float> samples, std::span<const std::int64_t>) {
          return WriteWav(path, model->sampleRate, samples) ? TALVOX_OK : TALVOX_WRITE_FAILED;
        });
  } catch (...) {
    return TALVOX_RUNTIME_ERROR;
  }
}

}  // namespace talvox
