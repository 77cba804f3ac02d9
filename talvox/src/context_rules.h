// Readings that depend on a word's neighbours, as the voices' eSpeak gives them to a whole clause:
// weak forms ("to" as "tə" before a consonant), stress given up inside a clause, pairs run into one
// word ("of the"), and the glides that link a word to a vowel after it ("three eight": "θɹˈiːʲ",
// "four eight": "fˈɔːɹ"). The lexicon carries the readings of the words and pairs this applies to
// under "word|c" (before a consonant), "word|v" (before a vowel) and "word|e" (last in the clause).
#ifndef TALVOX_CONTEXT_RULES_H
#define TALVOX_CONTEXT_RULES_H

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lexicon.h"

namespace talvox {

struct WordReading {
  std::string ipa;
  bool joined = false;  // run into the word before it, which carries the pair's reading
};

// One reading per token of `tokens` (empty for spaces and marks). `alone` reads a word by itself.
std::vector<WordReading> readInContext(std::span<const std::string_view> tokens, const Lexicon& lexicon,
                                       const std::function<std::string(std::string_view)>& alone);

}  // namespace talvox

#endif  // TALVOX_CONTEXT_RULES_H
