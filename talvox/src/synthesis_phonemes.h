// The library's own phonemizer as the synthesis core reads it: one phrase at a time, each under
// phonemizerLock.
#ifndef TALVOX_SYNTHESIS_PHONEMES_H
#define TALVOX_SYNTHESIS_PHONEMES_H

#include <optional>
#include <string>

#include "synthesis.h"

namespace talvox {

class LibraryPhonemes final : public PhonemeIdSource {
 public:
  bool available() override;
  // With the phonemizer's id map, the configuration the caller gave; with the voice's own only when
  // the phonemizer has none.
  std::optional<PhraseIds> phraseIds(const std::string& phrase, const VoiceIds* own) override;
};

}  // namespace talvox

#endif  // TALVOX_SYNTHESIS_PHONEMES_H
