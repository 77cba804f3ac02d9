/*
 * Reads the shared phonemizer for the synthesis core, with phonemizerLock held for the length of
 * each call.
 */
#include "synthesis_phonemes.h"

#include <mutex>

#include "library_state.h"

namespace talvox {

bool LibraryPhonemes::available() {
  std::lock_guard lock(phonemizerLock);
  return phonemizer != nullptr;
}

std::optional<PhraseIds> LibraryPhonemes::phraseIds(const std::string& phrase, const VoiceIds* own) {
  std::lock_guard lock(phonemizerLock);
  // Tested again here, because the lock is free between available() and this call.
  if (phonemizer == nullptr) return std::nullopt;
  const std::string ipa = phonemizer->PhonemizeText(phrase);
  if (phonemizer->phonemeIdMap().empty() && own != nullptr)
    return PhraseIds{own->idsOf(ipa), IdMapSource::voice};
  return PhraseIds{phonemizer->PhonemesToIds(ipa), IdMapSource::givenConfiguration};
}

}  // namespace talvox
