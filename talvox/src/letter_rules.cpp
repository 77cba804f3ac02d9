#include "letter_rules.h"

#include <algorithm>
#include <array>

#include "text_normalization.h"

namespace talvox {
namespace {

constexpr bool isVowelLetter(char lower) noexcept {
  return lower == 'a' || lower == 'e' || lower == 'i' || lower == 'o' || lower == 'u' || lower == 'y';
}

// In the voices' notation (eSpeak NG's "en": "ˈəʊ", "ˈɑː"); "z" is "zee", as controllers say it.
constexpr std::array<std::string_view, 26> kLetterNames = {
    "ˈeɪ",   "bˈiː", "sˈiː", "dˈiː", "ˈiː",        "ˈɛf",  "dʒˈiː", "ˈeɪtʃ", "ˈaɪ",
    "dʒˈeɪ", "kˈeɪ", "ˈɛl",  "ˈɛm",  "ˈɛn",        "ˈəʊ",  "pˈiː",  "kjˈuː", "ˈɑː",
    "ˈɛs",   "tˈiː", "jˈuː", "vˈiː", "dˈʌbəljˌuː", "ˈɛks", "wˈaɪ",  "zˈiː"};

struct Digraph {
  std::string_view letters;
  std::string_view ipa;
};
constexpr std::array<Digraph, 22> kDigraphs = {
    {{"th", "θ"},  {"sh", "ʃ"},  {"ch", "tʃ"}, {"ng", "ŋ"},  {"ph", "f"},  {"wh", "w"},
     {"ck", "k"},  {"gh", ""},   {"kn", "n"},  {"wr", "ɹ"},  {"qu", "kw"}, {"ee", "iː"},
     {"ea", "iː"}, {"oo", "uː"}, {"ou", "aʊ"}, {"ow", "aʊ"}, {"oi", "ɔɪ"}, {"oy", "ɔɪ"},
     {"ai", "eɪ"}, {"ay", "eɪ"}, {"au", "ɔː"}, {"aw", "ɔː"}}};

std::string_view singleLetter(char letter, char next, bool first) noexcept {
  const bool softening = next == 'e' || next == 'i' || next == 'y';
  switch (letter) {
    case 'a':
      return "a";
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
      return "ɒ";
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
  // The first vowel carries the stress, as in most English words of two syllables.
  bool stressed = false;
  const auto vowel = [&](std::string_view ipa) {
    if (!stressed && !ipa.empty()) {
      out += "ˈ";
      stressed = true;
    }
    out += ipa;
  };
  const auto at = [&](std::size_t i) { return i < word.size() ? toAsciiLower(word[i]) : '\0'; };
  for (std::size_t i = 0; i < word.size();) {
    const char letter = at(i);
    const char next = at(i + 1);
    if (next != '\0') {
      const char pair[2] = {letter, next};
      const std::string_view letters(pair, 2);
      const Digraph* matched = nullptr;
      for (const Digraph& d : kDigraphs) {
        if (d.letters == letters) matched = &d;
      }
      if (matched != nullptr) {
        if (isVowelLetter(letter) && letter != 'y') {
          vowel(matched->ipa);
        } else {
          out += matched->ipa;
        }
        i += 2;
        continue;
      }
    }
    // A vowel before an r that no vowel follows is long ("zorb"), or reduced once the stress is spent.
    if (next == 'r' && !isVowelLetter(at(i + 2)) && (letter == 'a' || letter == 'o')) {
      vowel(letter == 'a' ? "ɑː" : "ɔː");
      i += 2;
      continue;
    }
    if (next == 'r' && !isVowelLetter(at(i + 2)) && (letter == 'e' || letter == 'i' || letter == 'u')) {
      vowel(stressed ? "ə" : "ɜː");
      i += 2;
      continue;
    }
    const bool last = next == '\0';
    if (letter == 'e' && last && stressed && i > 0 && !isVowelLetter(at(i - 1))) break;  // a silent final e
    if (letter == 'o' && last) {
      vowel("əʊ");
    } else if (isVowelLetter(letter) && !(letter == 'y' && i == 0)) {
      vowel(singleLetter(letter, next, i == 0));
    } else {
      out += singleLetter(letter, next, i == 0);
    }
    ++i;
  }
}

}  // namespace talvox
