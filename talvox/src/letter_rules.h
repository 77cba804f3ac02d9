// Readings of words no lexicon holds: letter names, runs of initials and letter-to-sound rules.
#ifndef TALVOX_LETTER_RULES_H
#define TALVOX_LETTER_RULES_H

#include <optional>
#include <string>
#include <string_view>

namespace talvox {

// IPA of a one-letter word: the letter's name. nullopt for anything but an ASCII letter.
std::optional<std::string_view> LetterNameTable(char letter) noexcept;

// An unknown word without a vowel ("klm", "ndb") is a run of initials: appends its letter names, as
// one word stressed on the last, and says whether it was one.
bool appendSpelled(std::string& out, std::string_view lowerWord);

// Appends the reading of `word` by the digraph and single-letter rules.
void appendLetterToSound(std::string& out, std::string_view word);

}  // namespace talvox

#endif  // TALVOX_LETTER_RULES_H
