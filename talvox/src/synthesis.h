// The synthesis core: a text is cut into phrases, each phrase goes through the phonemizer and the
// voice model, and its audio (with the pause after it) goes on as soon as it is made. Writing a WAV
// file is a step after it, as is handing the audio to a caller's callback.
#ifndef TALVOX_SYNTHESIS_H
#define TALVOX_SYNTHESIS_H

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "radio.h"
#include "voice.h"
#include "voice_model.h"

namespace talvox {

// Pause after a phrase closed by ".", "!" or "?".
inline constexpr float kSentencePauseSeconds = 0.35F;

struct Phrase {
  std::string text;
  float pauseSeconds = 0.0F;
};

// Cuts a text at ".", "!" and "?" into phrases, dropping empty ones and surrounding spaces.
std::vector<Phrase> SplitPhrases(std::string_view text);

// Zero samples that follow a phrase, computed as the format's float product and truncated.
std::int64_t pauseSampleCount(std::int32_t sampleRate, float pauseSeconds) noexcept;

// Whose phoneme id map turned a phrase into ids: the configuration the caller gave with the
// phonemizer, or, when that phonemizer has none (eSpeak mode without an initialisation), the voice's own.
enum class IdMapSource { givenConfiguration, voice };

struct PhraseIds {
  std::vector<std::int64_t> ids;
  IdMapSource source = IdMapSource::givenConfiguration;
};

// What the text flow needs of the phonemizer. Each call takes the phonemizer's lock for itself, so
// the flow never holds it together with the session lock.
class PhonemeIdSource {
 public:
  virtual ~PhonemeIdSource() = default;
  // Whether a phonemizer exists.
  virtual bool available() = 0;
  // The model ids of one phrase; `own` are the voice's ids (may be null). Nothing when the phonemizer
  // has gone away.
  virtual std::optional<PhraseIds> phraseIds(const std::string& phrase, const VoiceIds* own) = 0;
};

struct SpeechRequest {
  std::uint64_t handle = 0;
  const char* text = nullptr;
  std::int32_t speakerId = 0;
  Scales scales;
  const RadioSettings* radio = nullptr;  // null: the clean voice
  // False when the caller's destination (a path, a callback) is missing: reported like a null text.
  bool destinationGiven = true;
};

// One piece of a text's audio: a phrase's samples and the pause after it, or a radio's squelch tail.
struct AudioBlock {
  std::span<float> samples;  // the receiver may change them in place
  std::int32_t sampleRate = 0;
  std::chrono::steady_clock::time_point inferenceEnd;  // when the model run of this phrase returned
  bool squelchTail = false;
};
// Receives the blocks in the order of the text, on the calling thread with no lock held; false stops
// the rest.
using AudioSink = std::function<bool(const AudioBlock&)>;

struct SpeechResult {
  // The file export's codes; 0 also when the sink stopped the rest.
  int code = 0;
  std::int32_t sampleRate = 0;
  bool stopped = false;
  std::uint64_t samplesDelivered = 0;
  // Which map the phrases were read with (the voice's own if any phrase was).
  IdMapSource idMap = IdMapSource::givenConfiguration;
};

SpeechResult speakText(SynthesisEngine& engine, PhonemeIdSource& phonemes, const SpeechRequest& request,
                       const AudioSink& sink);

struct TextAudio {
  int code = 0;
  std::int32_t sampleRate = 0;
  std::vector<float> samples;
  IdMapSource idMap = IdMapSource::givenConfiguration;
  bool tooLong = false;  // more than `maxSamples`: the synthesis stopped there, code 0
};

// The whole text's audio, or the code of what went wrong.
TextAudio textToAudio(SynthesisEngine& engine, PhonemeIdSource& phonemes, const SpeechRequest& request,
                      std::uint64_t maxSamples = UINT64_MAX);

// textToAudio, then the WAV file.
int SynthesizeText(SynthesisEngine& engine, PhonemeIdSource& phonemes, const SpeechRequest& request,
                   const char* path);

int SynthesizeIds(SynthesisEngine& engine, std::uint64_t handle, const std::int32_t* ids, std::int32_t count,
                  std::int32_t speakerId, const Scales& scales, const char* path);

}  // namespace talvox

#endif  // TALVOX_SYNTHESIS_H
