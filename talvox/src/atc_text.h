// Air-traffic-control text rewritten as a controller or pilot says it: numbers, letters and the
// abbreviations of radio phraseology turned into words the lexicons hold. Needs no phonemizer.
#ifndef TALVOX_ATC_TEXT_H
#define TALVOX_ATC_TEXT_H

#include <optional>
#include <string>
#include <string_view>

namespace talvox {

enum class AtcStyle {
  kFaa = 0,   // "niner", "point", "center"
  kIcao = 1,  // adds "tree", "fower", "fife", "tousand"; "decimal", "centre"
};

// The style for an export's numeric argument; nothing for an unknown value.
std::optional<AtcStyle> atcStyleFromInt(int value) noexcept;

// `text` in words. Punctuation, spacing, bytes outside ASCII and words not written as codes are kept
// as they are, so the result still splits into the same phrases and sentences.
std::string speakableAtcText(std::string_view text, AtcStyle style);

}  // namespace talvox

#endif  // TALVOX_ATC_TEXT_H
