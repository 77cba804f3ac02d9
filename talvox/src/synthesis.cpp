/*
 * Turns text or ready-made phoneme ids into audio through the voice model. speakText is the core
 * of the text path: it checks the request, finds the model, cuts the text, then takes each phrase
 * through phoneme ids, model run, pause and optional radio to a sink, which can stop the rest.
 * textToAudio is speakText with a sink that gathers the blocks, and SynthesizeText writes what was
 * gathered to a WAV file. SynthesizeIds skips phrases and phonemes and does a single model run.
 * Failures come back as result codes.
 */
#include "synthesis.h"

#include <span>
#include <utility>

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

// A mark closes a phrase wherever it stands: "Hi. Go" gives "Hi." with a 0.35 s pause and "Go"
// with none, while "3.5" gives "3." and "5".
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
      // A moved-from string has unspecified contents, so it is emptied before the next phrase
      // builds up in it.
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
  // At 22050 Hz a pause of 0.35 s is 7717.5 samples, cut to 7717. The negated test below also
  // sends a NaN product to 0, which a plain "samples <= 0" would let through to the cast.
  const float samples = static_cast<float>(sampleRate) * pauseSeconds;
  if (!(samples > 0.0F)) return 0;
  return static_cast<std::int64_t>(samples);
}

SpeechResult speakText(SynthesisEngine& engine, PhonemeIdSource& phonemes, const SpeechRequest& request,
                       const AudioSink& sink) {
  SpeechResult result;
  try {
    if (!phonemes.available()) {
      debugOutput("[Talvox] Phonemizer not initialized.\n");
      result.code = TALVOX_NO_PHONEMIZER;
      return result;
    }
    // Tested before the model lookup, so a request with both a bad argument and an unknown handle
    // reports the bad argument.
    if (request.text == nullptr || !request.destinationGiven ||
        (request.radio != nullptr && !radioSettingsValid(*request.radio))) {
      result.code = TALVOX_BAD_ARGUMENT;
      return result;
    }
    // Held to the end, so an unload on another thread cannot free it under the runs.
    const std::shared_ptr<const VoiceModel> model = engine.findModel(request.handle);
    if (model == nullptr) {
      result.code = TALVOX_UNKNOWN_HANDLE;
      return result;
    }
    result.sampleRate = model->sampleRate;

    const std::vector<Phrase> phrases = SplitPhrases(request.text);
    if (phrases.empty()) {
      debugOutput("[Talvox] No phrases to synthesize.\n");
      result.code = TALVOX_NO_AUDIO;
      return result;
    }

    std::optional<RadioChannel> radio;
    if (request.radio != nullptr) radio.emplace(*request.radio, model->sampleRate);
    // The radio changes the samples in place before the sink sees them. A block the sink refuses
    // still counts in samplesDelivered.
    auto deliver = [&](std::vector<float>& samples, std::chrono::steady_clock::time_point made, bool tail) {
      if (radio) radio->process(samples);
      result.samplesDelivered += samples.size();
      result.stopped = !sink(AudioBlock{samples, model->sampleRate, made, tail});
      return !result.stopped;
    };

    for (std::size_t i = 0; i < phrases.size(); ++i) {
      const std::optional<PhraseIds> ids = phonemes.phraseIds(phrases[i].text, model->ownIds.get());
      if (!ids) {
        // Shut down or failed re-initialisation on another thread since the last phrase.
        debugOutput("[Talvox] Phonemizer not initialized.\n");
        result.code = TALVOX_NO_PHONEMIZER;
        return result;
      }
      if (ids->source == IdMapSource::voice && result.idMap != IdMapSource::voice) {
        result.idMap = IdMapSource::voice;
        debugOutput("[Talvox] The phonemizer has no phoneme ID map: using the voice's own configuration.\n");
      }
      const bool last = i + 1 == phrases.size();
      std::vector<float> block;
      // A phrase without ids skips the model, but its pause below can still go out as a block of
      // zeros.
      if (!ids->ids.empty()) {
        // The text's phrases share their buffers; the last run gives them back.
        RunResult run = engine.RunVoiceModel(*model, ids->ids, request.speakerId, request.scales,
                                             last ? RunMemory::giveBack : RunMemory::keep);
        if (run.code != 0) {
          result.code = run.code;
          return result;
        }
        block = std::move(run.samples);
      }
      // Taken before the pause and the radio are added, so the time marks the end of the model run
      // alone.
      const auto made = std::chrono::steady_clock::now();
      if (phrases[i].pauseSeconds > 0.0F && !last) {
        const std::int64_t pause = pauseSampleCount(model->sampleRate, phrases[i].pauseSeconds);
        block.insert(block.end(), static_cast<std::size_t>(pause), 0.0F);
      }
      // A stop by the sink returns here with code 0 and stopped set, without the squelch tail.
      if (!block.empty() && !deliver(block, made, false)) return result;
    }
    if (result.samplesDelivered == 0) {
      debugOutput("[Talvox] All phrases produced empty audio.\n");
      result.code = TALVOX_NO_AUDIO;
      return result;
    }
    if (radio) {
      std::vector<float> tail = radio->squelchTail();
      if (!tail.empty()) deliver(tail, std::chrono::steady_clock::now(), true);
    }
    return result;
  } catch (...) {
    result.code = TALVOX_UNEXPECTED;
    return result;
  }
}

TextAudio textToAudio(SynthesisEngine& engine, PhonemeIdSource& phonemes, const SpeechRequest& request,
                      std::uint64_t maxSamples) {
  TextAudio audio;
  const SpeechResult spoken = speakText(engine, phonemes, request, [&](const AudioBlock& block) {
    // The limit is tested before the copy, so the gathered samples never grow past maxSamples; the
    // refused block is dropped whole and speakText ends with code 0.
    if (audio.samples.size() + block.samples.size() > maxSamples) {
      audio.tooLong = true;
      return false;
    }
    audio.samples.insert(audio.samples.end(), block.samples.begin(), block.samples.end());
    return true;
  });
  audio.code = spoken.code;
  audio.sampleRate = spoken.sampleRate;
  audio.idMap = spoken.idMap;
  if (audio.code != TALVOX_OK) audio.samples.clear();
  return audio;
}

int SynthesizeText(SynthesisEngine& engine, PhonemeIdSource& phonemes, const SpeechRequest& request,
                   const char* path) {
  try {
    SpeechRequest toFile = request;
    // A null path becomes a missing destination, which speakText rejects before any phrase is
    // synthesized.
    toFile.destinationGiven = request.destinationGiven && path != nullptr;
    const TextAudio audio = textToAudio(engine, phonemes, toFile, kWavMaxSamples);
    if (audio.code != TALVOX_OK) return audio.code;
    if (audio.tooLong) return TALVOX_WRITE_FAILED;
    return WriteWav(path, audio.sampleRate, audio.samples) ? TALVOX_OK : TALVOX_WRITE_FAILED;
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
    // RunVoiceModel takes 64-bit ids, so the caller's 32-bit ones are widened into a copy that
    // lives through the run.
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
