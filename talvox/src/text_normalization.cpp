/*
 * Reduces a text to the characters the phonemizer reads, then cuts the result into tokens.
 * normalizeText comes first; tokenizeText returns views into the string it is given, so that
 * string must outlive the tokens.
 */
#include "text_normalization.h"

namespace talvox {
namespace {

constexpr bool isSpace(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
constexpr bool isWordByte(char c) noexcept {
  return isAsciiLetter(static_cast<unsigned char>(c)) || c == '\'' || c == '-';
}

}  // namespace

// Other bytes, digits included, vanish without leaving a space: "a5b" becomes "ab", and "It's
// 5--OK!" becomes "it's ok!" in lower case.
std::string normalizeText(std::string_view text, LetterCase letters) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (isAsciiLetter(static_cast<unsigned char>(c))) {
      out += letters == LetterCase::kLower ? toAsciiLower(c) : c;
    } else if (isSpace(c) ||
               (c == '-' && ((i + 1 < text.size() && text[i + 1] == '-') || (i > 0 && text[i - 1] == '-')))) {
      if (out.empty() || out.back() != ' ') out += ' ';
    } else if (c == '\'' || c == '-' || isClauseMark(c)) {
      out += c;
    }
  }
  const std::size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  // The end is trimmed before the front, so that the index in first still holds.
  out.erase(out.find_last_not_of(' ') + 1);
  out.erase(0, first);
  return out;
}

std::vector<std::string_view> tokenizeText(std::string_view normalized) {
  std::vector<std::string_view> tokens;
  for (std::size_t i = 0; i < normalized.size();) {
    const char c = normalized[i];
    if (isWordByte(c)) {
      // Takes the longest run of word bytes, so "it's ok!" gives "it's", " ", "ok" and "!".
      std::size_t end = i + 1;
      while (end < normalized.size() && isWordByte(normalized[end])) ++end;
      tokens.push_back(normalized.substr(i, end - i));
      i = end;
      continue;
    }
    if (isClauseMark(c) || c == ' ') tokens.push_back(normalized.substr(i, 1));
    ++i;
  }
  return tokens;
}

}  // namespace talvox
