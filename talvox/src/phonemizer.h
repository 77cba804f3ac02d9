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

#include "espeak_runner.h"
#include "lexicon.h"
#include "voice_config.h"

namespace talvox {

// IPA of a one-letter word: the letter's name. nullopt for anything but an ASCII letter.
std::optional<std::string_view> LetterNameTable(char letter) noexcept;

class Phonemizer {
 public:
  Phonemizer() = default;
  // The lexicon refers into storage this object owns, so it never moves.
  Phonemizer(const Phonemizer&) = delete;
  Phonemizer& operator=(const Phonemizer&) = delete;

  // Binary lexicon, read in place: `data` must outlive this object (built-in resources do). False
  // when it is shorter than 4 bytes or cut off inside an entry; the entries read stay loaded.
  bool LoadLexiconBinary(const std::uint8_t* data, std::size_t size);
  // A lexicon file, binary or text (first byte "{"); this object keeps its bytes.
  bool LoadLexiconFile(const char* path);
  // Quoted word, colon, quoted IPA, repeated (no escapes); false when no complete pair is found.
  bool LoadLexiconText(std::vector<std::uint8_t> text);

  // Lower-case ASCII letters, single spaces and the marks ' - ! , . ? only; trimmed.
  static std::string NormalizeText(std::string_view text);
  // Words (letters, ' and -), single marks and single spaces; views into `normalized`.
  static std::vector<std::string_view> TokenizeText(std::string_view normalized);
  // The IPA of `text`; through eSpeak NG first when that mode is on. Never fails.
  std::string PhonemizeText(std::string_view text) const;
  // Letter name, lexicon entry or letter-to-sound rules, in this order.
  std::string LookupWord(std::string_view word) const;
  static std::string LetterToSound(std::string_view word);

  // Replaces the phoneme id map from a configuration text; may set the pad, start and end ids.
  // False when no entry was found. Throws std::invalid_argument for a malformed "\u" escape.
  bool ParsePhonemeIdMap(std::string_view config);
  std::vector<std::int64_t> PhonemesToIds(std::string_view ipa) const;

  // Switches to the eSpeak NG program at `path` once it proves to be one; false changes nothing.
  bool EnableEspeak(std::string_view path, std::string_view voice);
  // IPA printed by eSpeak NG for `text`, trimmed; empty when it failed or printed nothing.
  std::string RunEspeak(std::string_view text) const;

  const Lexicon& lexicon() const noexcept { return lexicon_; }
  const PhonemeIdMap& phonemeIdMap() const noexcept { return phonemeIdMap_; }
  std::int32_t padId() const noexcept { return padId_; }
  std::int32_t bosId() const noexcept { return bosId_; }
  std::int32_t eosId() const noexcept { return eosId_; }
  bool espeakMode() const noexcept { return espeakMode_; }
  const std::string& espeakPath() const noexcept { return espeakPath_; }
  const std::string& espeakVoice() const noexcept { return espeakVoice_; }

  // Bounds of each eSpeak run; tests shorten them.
  void setCaptureLimits(const CaptureLimits& limits) { captureLimits_ = limits; }

 private:
  void appendWord(std::string& out, std::string_view lowerWord) const;

  Lexicon lexicon_;
  std::vector<std::uint8_t> lexiconStorage_;  // the bytes of a lexicon read from a file
  PhonemeIdMap phonemeIdMap_;
  std::int32_t padId_ = 0;
  std::int32_t bosId_ = 1;
  std::int32_t eosId_ = 2;
  bool espeakMode_ = false;
  std::string espeakPath_;
  std::string espeakVoice_ = "en-us";
  CaptureLimits captureLimits_;
};

}  // namespace talvox

#endif  // TALVOX_PHONEMIZER_H
