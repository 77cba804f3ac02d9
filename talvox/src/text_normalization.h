// What the phonemizer reads of a text: ASCII letters, spaces and a few marks, cut into tokens.
#ifndef TALVOX_TEXT_NORMALIZATION_H
#define TALVOX_TEXT_NORMALIZATION_H

#include <string>
#include <string_view>
#include <vector>

namespace talvox {

constexpr bool isAsciiLetter(unsigned char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr char toAsciiLower(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
// The marks a phrase keeps: each ends a clause or a sentence.
constexpr bool isClauseMark(char c) noexcept {
  return c == '!' || c == ',' || c == '.' || c == '?' || c == ':' || c == ';';
}
inline bool isMarkToken(std::string_view token) noexcept {
  return token.size() == 1 && isClauseMark(token[0]);
}

enum class LetterCase { kLower, kKeep };

// ASCII letters (in lower case unless kept), single spaces and the marks ' - ! , . ? : ; only;
// trimmed. A dash of two hyphens or more parts words ("program--to").
std::string normalizeText(std::string_view text, LetterCase letters = LetterCase::kLower);
// Words (letters, ' and -), single marks and single spaces; views into `normalized`.
std::vector<std::string_view> tokenizeText(std::string_view normalized);

}  // namespace talvox

#endif  // TALVOX_TEXT_NORMALIZATION_H
