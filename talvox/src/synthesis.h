// The two synthesis flows: text to a WAV file, phrase by phrase, and caller-given ids to a WAV file.
#ifndef TALVOX_SYNTHESIS_H
#define TALVOX_SYNTHESIS_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// What the text flow needs of the phonemizer. Each call takes the phonemizer's lock for itself, so
// the flow never holds it together with the session lock.
class PhonemeIdSource {
 public:
  virtual ~PhonemeIdSource() = default;
  // Whether a phonemizer exists.
  virtual bool available() = 0;
  // The model ids of one phrase; nothing when the phonemizer has gone away.
  virtual std::optional<std::vector<std::int64_t>> phraseIds(const std::string& phrase) = 0;
};

// Zero samples that follow a phrase, computed as the format's float product and truncated.
std::int64_t pauseSampleCount(std::int32_t sampleRate, float pauseSeconds) noexcept;

int SynthesizeText(SynthesisEngine& engine, PhonemeIdSource& phonemes, std::uint64_t handle, const char* text,
                   std::int32_t speakerId, const Scales& scales, const char* path);

int SynthesizeIds(SynthesisEngine& engine, std::uint64_t handle, const std::int32_t* ids, std::int32_t count,
                  std::int32_t speakerId, const Scales& scales, const char* path);

}  // namespace talvox

#endif  // TALVOX_SYNTHESIS_H
