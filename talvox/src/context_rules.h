// Readings that depend on a word's neighbours, as the voices' eSpeak gives them to a whole clause:
// weak forms ("to" as "tə" before a consonant), stress given up inside a clause, pairs run into one
// word ("of the"), the glides that link a word to a vowel after it ("three eight": "θɹˈiːʲ",
// "four eight": "fˈɔːɹ") unless eSpeak pauses before that one ("and"), a verb's reading where the
// word before expects a verb ("to use": "jˈuːz"), and words in capitals ("GNU" spelled in a clause
// of lower-case words). The lexicon carries, under keys no text can reach, the readings of the
// words and pairs this applies to: "word|c" (before a consonant), "word|v" (before a vowel),
// "word|e" (last in the clause), "word|p" (before a pause), "word|a" (first in its clause, before a
// consonant), "word|xv", "word|xn", "word|xp" (where a verb, a noun or a past form is expected),
// "word|u" and "word|U" (in capitals, in a clause of lower-case words or of capitals), and a word's
// flags under "word|f": 'b' a pause before it, 'r' a short one; 'v', 's', 'n', 'p' the next word
// is expected to be a verb, a verb ending in s, a noun, a past form; 't' no verb ending in s; 'k'
// it passes on what it was expected to be.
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

// One reading per token of `tokens` (empty for spaces and marks); tokens keep their capitals.
// `alone` reads a word by itself.
std::vector<WordReading> readInContext(std::span<const std::string_view> tokens, const Lexicon& lexicon,
                                       const std::function<std::string(std::string_view)>& alone);

}  // namespace talvox

#endif  // TALVOX_CONTEXT_RULES_H
