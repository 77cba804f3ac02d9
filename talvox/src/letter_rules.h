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
// The letter names of `word`, as one word stressed on the last, linked as eSpeak NG links them
// ("png" "pˌiːʲˌɛndʒˈiː"). False when it has no letter.
bool appendLetterNames(std::string& out, std::string_view word);

// Whether a reading starts with a vowel, stress marks aside.
bool startsWithVowel(std::string_view ipa) noexcept;
// The glide or r that links the reading of `word` to a vowel after it (`next`, the next word's
// reading), as the voices' eSpeak writes them: "ʲ" after a close front vowel ("three eight"), and
// after "aɪ" before an open vowel ("modify and"); "ɹ" after a final schwa or "ɑː" ("area of"), and
// after another long vowel spelled with an r ("four eight").
void appendLink(std::string& ipa, std::string_view word, std::string_view next);

// Appends the reading of `word` by the digraph and single-letter rules.
void appendLetterToSound(std::string& out, std::string_view word);

}  // namespace talvox

#endif  // TALVOX_LETTER_RULES_H
