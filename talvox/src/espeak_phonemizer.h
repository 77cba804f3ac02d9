// Phonemes from the external eSpeak NG program, once a path proves to be one.
//
// The program prints each clause of a text on a line of its own and leaves out the marks that ended
// it. The marks are what the voices pause and phrase by, so they are put back: the text is cut into
// clauses as the program cuts it, and each line gets its clause's marks.
#ifndef TALVOX_ESPEAK_PHONEMIZER_H
#define TALVOX_ESPEAK_PHONEMIZER_H

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "espeak_runner.h"

namespace talvox {

struct EspeakClause {
  std::string_view text;   // as the program reads it, the marks and closing quotes that end it included
  std::string_view marks;  // those of , . ? ! : ; that end it; empty at a dash or at the end of the text
};

// The clauses of `text` as eSpeak NG ends them: after a run of marks that blanks or the end of the
// text follow (closing quotes and brackets between them), except one or two full stops that a
// lower-case letter follows on the same line ("p.m. today", "e.g. this"); and at a dash between
// spaces. Clauses with nothing but blanks are left out.
std::vector<EspeakClause> espeakClauses(std::string_view text);

// Each clause's IPA followed by its marks, one space between clauses; a clause with neither adds
// nothing.
std::string joinEspeakClauses(std::span<const std::string> ipa, std::span<const EspeakClause> clauses);

class EspeakPhonemizer {
 public:
  // Switches to the eSpeak NG program at `path` once it proves to be one; false changes nothing.
  bool enable(std::string_view path, std::string_view voice);
  // IPA of `text` on one line, with the marks that end its clauses; empty when the program failed
  // or printed nothing.
  [[nodiscard]] std::string run(std::string_view text) const;

  [[nodiscard]] bool enabled() const noexcept { return enabled_; }
  [[nodiscard]] const std::string& path() const noexcept { return path_; }
  [[nodiscard]] const std::string& voice() const noexcept { return voice_; }

  // Bounds of each run; tests shorten them.
  void setCaptureLimits(const CaptureLimits& limits) { limits_ = limits; }

 private:
  [[nodiscard]] std::vector<std::string> runLines(std::string_view text) const;

  bool enabled_ = false;
  std::string path_;
  std::string voice_ = "en-us";
  CaptureLimits limits_;
};

}  // namespace talvox

#endif  // TALVOX_ESPEAK_PHONEMIZER_H
