#include "letter_rules.h"

#include <algorithm>
#include <array>

#include "text_normalization.h"

namespace talvox {
namespace {

constexpr bool isVowelLetter(char lower) noexcept {
  return lower == 'a' || lower == 'e' || lower == 'i' || lower == 'o' || lower == 'u' || lower == 'y';
}

constexpr std::array<std::string_view, 26> kLetterNames = {
    "ˈeɪ",   "bˈiː", "sˈiː", "dˈiː", "ˈiː",        "ˈɛf",  "dʒˈiː", "ˈeɪtʃ", "ˈaɪ",
    "dʒˈeɪ", "kˈeɪ", "ˈɛl",  "ˈɛm",  "ˈɛn",        "ˈoʊ",  "pˈiː",  "kjˈuː", "ˈɑːɹ",
    "ˈɛs",   "tˈiː", "jˈuː", "vˈiː", "dˈʌbəljˌuː", "ˈɛks", "wˈaɪ",  "zˈiː"};

struct Digraph {
  std::string_view letters;
  std::string_view ipa;
};
constexpr std::array<Digraph, 22> kDigraphs = {
    {{"th", "θ"},  {"sh", "ʃ"},  {"ch", "tʃ"}, {"ng", "ŋ"},  {"ph", "f"},  {"wh", "w"},
     {"ck", "k"},  {"gh", ""},   {"kn", "n"},  {"wr", "ɹ"},  {"qu", "kw"}, {"ee", "i"},
     {"ea", "i"},  {"oo", "u"},  {"ou", "aʊ"}, {"ow", "aʊ"}, {"oi", "ɔɪ"}, {"oy", "ɔɪ"},
     {"ai", "eɪ"}, {"ay", "eɪ"}, {"au", "ɔ"},  {"aw", "ɔ"}}};

std::string_view singleLetter(char letter, char next, bool first) noexcept {
  const bool softening = next == 'e' || next == 'i' || next == 'y';
  switch (letter) {
    case 'a':
      return "æ";
    case 'b':
      return "b";
    case 'c':
      return softening ? "s" : "k";
    case 'd':
      return "d";
    case 'e':
      return "ɛ";
    case 'f':
      return "f";
    case 'g':
      return softening ? "dʒ" : "ɡ";
    case 'h':
      return "h";
    case 'i':
      return "ɪ";
    case 'j':
      return "dʒ";
    case 'k':
      return "k";
    case 'l':
      return "l";
    case 'm':
      return "m";
    case 'n':
      return "n";
    case 'o':
      return "ɑ";
    case 'p':
      return "p";
    case 'q':
      return "";
    case 'r':
      return "ɹ";
    case 's':
      return "s";
    case 't':
      return "t";
    case 'u':
      return "ʌ";
    case 'v':
      return "v";
    case 'w':
      return "w";
    case 'x':
      return "ks";
    case 'y':
      return first ? "j" : "i";
    case 'z':
      return "z";
    default:
      return "";
  }
}

}  // namespace

std::optional<std::string_view> LetterNameTable(char letter) noexcept {
  if (!isAsciiLetter(static_cast<unsigned char>(letter))) return std::nullopt;
  return kLetterNames[static_cast<std::size_t>(toAsciiLower(letter) - 'a')];
}

bool appendSpelled(std::string& out, std::string_view lowerWord) {
  if (std::any_of(lowerWord.begin(), lowerWord.end(), isVowelLetter)) return false;
  std::string_view last;
  for (const char c : lowerWord) {
    const auto name = LetterNameTable(c);
    if (!name) continue;
    for (std::size_t i = 0; i < last.size();) {
      if (last.substr(i).starts_with("ˈ")) {
        out += "ˌ";
        i += std::string_view("ˈ").size();
      } else {
        out += last[i++];
      }
    }
    last = *name;
  }
  out += last;
  return !last.empty();
}

void appendLetterToSound(std::string& out, std::string_view word) {
  for (std::size_t i = 0; i < word.size();) {
    if (i + 1 < word.size()) {
      const char pair[2] = {toAsciiLower(word[i]), toAsciiLower(word[i + 1])};
      const std::string_view letters(pair, 2);
      bool matched = false;
      for (const Digraph& d : kDigraphs) {
        if (d.letters == letters) {
          out += d.ipa;
          matched = true;
          break;
        }
      }
      if (matched) {
        i += 2;
        continue;
      }
    }
    const char next = i + 1 < word.size() ? toAsciiLower(word[i + 1]) : '\0';
    out += singleLetter(toAsciiLower(word[i]), next, i == 0);
    ++i;
  }
}

}  // namespace talvox
