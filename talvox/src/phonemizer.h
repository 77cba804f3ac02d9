// English text to IPA (UTF-8), and IPA to the phoneme ids of a voice model.
//
// Every member runs under phonemizerLock (library_state.h); the object itself is not synchronised.
#ifndef TALVOX_PHONEMIZER_H
#define TALVOX_PHONEMIZER_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "espeak_phonemizer.h"
#include "letter_rules.h"
#include "lexicon.h"
#include "voice_config.h"

namespace talvox {

class Phonemizer {
 public:
  Phonemizer() = default;
  // The lexicon refers into storage this object owns, so it never moves.
  Phonemizer(const Phonemizer&) = delete;
  Phonemizer& operator=(const Phonemizer&) = delete;

  // The lexicon formats (lexicon_formats.h); a file's bytes, or the text form rewritten, are kept
  // here, binary data given by the caller must outlive this object.
  bool LoadLexiconBinary(const std::uint8_t* data, std::size_t size);
  bool LoadLexiconFile(const char* path);
  bool LoadLexiconText(std::vector<std::uint8_t> text);

  // normalizeText and tokenizeText (text_normalization.h).
  static std::string NormalizeText(std::string_view text);
  static std::vector<std::string_view> TokenizeText(std::string_view normalized);
  // The IPA of `text`; through eSpeak NG first when that mode is on. Never fails.
  std::string PhonemizeText(std::string_view text) const;
  // Letter name, lexicon entry, the entry of its other spelling ("color", "colour"), a compound
  // of entries or letter-to-sound rules, in this order.
  std::string LookupWord(std::string_view word) const;
  static std::string LetterToSound(std::string_view word);

  // Replaces the phoneme id map from a configuration text; may set the pad, start and end ids.
  // False when no entry was found. Throws std::invalid_argument for a malformed "\u" escape.
  bool ParsePhonemeIdMap(std::string_view config);
  std::vector<std::int64_t> PhonemesToIds(std::string_view ipa) const;

  // The eSpeak NG program (espeak_phonemizer.h).
  bool EnableEspeak(std::string_view path, std::string_view voice) { return espeak_.enable(path, voice); }
  std::string RunEspeak(std::string_view text) const { return espeak_.run(text); }

  const Lexicon& lexicon() const noexcept { return lexicon_; }
  const PhonemeIdMap& phonemeIdMap() const noexcept { return phonemeIdMap_; }
  std::int32_t padId() const noexcept { return padId_; }
  std::int32_t bosId() const noexcept { return bosId_; }
  std::int32_t eosId() const noexcept { return eosId_; }
  bool espeakMode() const noexcept { return espeak_.enabled(); }
  const std::string& espeakPath() const noexcept { return espeak_.path(); }
  const std::string& espeakVoice() const noexcept { return espeak_.voice(); }

  // Bounds of each eSpeak run; tests shorten them.
  void setCaptureLimits(const CaptureLimits& limits) { espeak_.setCaptureLimits(limits); }

 private:
  void appendWord(std::string& out, std::string_view lowerWord) const;
  std::optional<std::string_view> findOtherSpelling(std::string_view lowerWord) const;

  Lexicon lexicon_;
  std::vector<std::uint8_t> lexiconStorage_;  // the bytes of a lexicon read from a file
  PhonemeIdMap phonemeIdMap_;
  std::int32_t padId_ = 0;
  std::int32_t bosId_ = 1;
  std::int32_t eosId_ = 2;
  EspeakPhonemizer espeak_;
};

}  // namespace talvox

#endif  // TALVOX_PHONEMIZER_H
