/*
 * Builds IPA readings of words by rule, in two ways. Runs of letters are spelled from a table of
 * names: each name but the last has its primary stress turned into a secondary one and passes
 * through appendLink, which may add a glide or an r before a vowel. Other words are scanned left
 * to right by appendLetterToSound, where rules that look at several letters come before the
 * single-letter ones. Output is appended to the caller's string, and nothing is kept between
 * calls.
 */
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

// Expects a lower-case letter. Alone, q is silent, since its sound comes from the "qu" digraph; a
// hyphen or digit gives an empty reading too.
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
  // The letter check above keeps this index within 0 to 25.
  return kLetterNames[static_cast<std::size_t>(toAsciiLower(letter) - 'a')];
}

// The word must already be in lower case, as isVowelLetter knows no capitals. Because y counts as
// a vowel, "gym" is not spelled out. On false, nothing has been appended.
bool appendSpelled(std::string& out, std::string_view lowerWord) {
  if (std::any_of(lowerWord.begin(), lowerWord.end(), isVowelLetter)) return false;
  return appendLetterNames(out, lowerWord);
}

// Each name is held back until the next letter is known, because only the last one keeps its
// primary stress. For "png", "pˈiː" is written as "pˌiːʲ" once n is seen, and "dʒˈiː" is left for
// the end. Characters that are not letters are skipped.
bool appendLetterNames(std::string& out, std::string_view word) {
  std::string_view last;
  char lastLetter = 0;
  for (const char c : word) {
    const auto name = LetterNameTable(c);
    if (!name) continue;
    if (!last.empty()) {
      std::string secondary;
      for (std::size_t i = 0; i < last.size();) {
        if (last.substr(i).starts_with("ˈ")) {
          secondary += "ˌ";
          i += std::string_view("ˈ").size();
        } else {
          secondary += last[i++];
        }
      }
      appendLink(secondary, std::string_view(&lastLetter, 1), *name);
      out += secondary;
    }
    last = *name;
    lastLetter = toAsciiLower(c);
  }
  out += last;
  return !last.empty();
}

bool startsWithVowel(std::string_view ipa) noexcept {
  // These are compared as prefixes, so a diphthong is covered by its first symbol: "aɪ" by "a".
  // Both stress marks take two bytes in UTF-8, which is why one size serves to strip either.
  constexpr std::array<std::string_view, 17> kVowels = {"a", "ɐ", "ɑ", "ɒ", "ɔ", "ə", "ɛ", "ɜ", "e",
                                                        "i", "ɪ", "o", "u", "ʊ", "ʌ", "æ", "ɚ"};
  while (ipa.starts_with("ˈ") || ipa.starts_with("ˌ")) ipa.remove_prefix(std::string_view("ˈ").size());
  return std::any_of(kVowels.begin(), kVowels.end(), [&](std::string_view v) { return ipa.starts_with(v); });
}

void appendLink(std::string& ipa, std::string_view word, std::string_view next) {
  if (!startsWithVowel(next)) return;
  std::string_view core(ipa);
  // The length mark is set aside so that the tests below see the vowel itself, while longVowel
  // remembers it.
  const bool longVowel = core.ends_with("ː");
  if (longVowel) core.remove_suffix(std::string_view("ː").size());
  // This case must come before the one for "ɪ", which "aɪ" also ends with and which adds the glide
  // whatever the stress.
  if (core.ends_with("aɪ")) {
    // Only before an open vowel ("a", "aɪ", "aʊ", "ʌ", "ɑː"), and where this word or that vowel has a
    // stress: "by others" "baɪʲ ˈʌðəz", but "by an" "baɪ an".
    const bool stressed = ipa.find("ˈ") != std::string::npos || ipa.find("ˌ") != std::string::npos;
    bool nextStressed = false;
    while (next.starts_with("ˈ") || next.starts_with("ˌ")) {
      next.remove_prefix(std::string_view("ˈ").size());
      nextStressed = true;
    }
    if (!stressed && !nextStressed) return;
    if (next.starts_with("a") || next.starts_with("ʌ") || next.starts_with("ɑ")) ipa += "ʲ";
    return;
  }
  // The diphthongs "eɪ" and "ɔɪ" end in "ɪ" too but take no glide, so they are ruled out by name.
  if (core.ends_with("i") || (core.ends_with("ɪ") && !core.ends_with("eɪ") && !core.ends_with("ɔɪ"))) {
    ipa += "ʲ";
    return;
  }
  if ((!longVowel && core.ends_with("ə")) || (longVowel && core.ends_with("ɑ"))) {
    ipa += "ɹ";
    return;
  }
  // A schwa or "ɑː" has taken its r above whatever the spelling. Other long vowels need the
  // written r: "four" gives "ɔːɹ" before a vowel, while "saw" stays as it is.
  const bool spelledR = word.ends_with("r") || word.ends_with("re");
  if (spelledR && (longVowel || core.ends_with("ɐ"))) ipa += "ɹ";
}

void appendLetterToSound(std::string& out, std::string_view word) {
  // The first vowel carries the stress, as in most English words of two syllables.
  bool stressed = false;
  // Vowel sounds go through here so that the first one that is not empty gets the stress mark;
  // consonants are written straight to out.
  const auto vowel = [&](std::string_view ipa) {
    if (!stressed && !ipa.empty()) {
      out += "ˈ";
      stressed = true;
    }
    out += ipa;
  };
  // Past either end this gives '\0', which is neither vowel nor consonant, so the rules can look
  // around freely. With i at 0, i - 1 wraps to a huge index and gives '\0' as well.
  const auto at = [&](std::size_t i) { return i < word.size() ? toAsciiLower(word[i]) : '\0'; };
  const auto isConsonant = [](char c) {
    return isAsciiLetter(static_cast<unsigned char>(c)) && !isVowelLetter(c);
  };
  for (std::size_t i = 0; i < word.size();) {
    const char letter = at(i);
    const char next = at(i + 1);
    // A final "ie" is "i", and "aɪ" in "-pie" ("hapie" "hˈeɪpaɪ").
    if (letter == 'i' && next == 'e' && i + 2 == word.size()) {
      vowel(at(i - 1) == 'p' && i > 0 ? "aɪ" : "i");
      break;
    }
    // The stressed vowel before one consonant and a final "e" is long ("dake"), and so are a, o and
    // u before one consonant and a final "ie" ("lomie").
    if (!stressed && isVowelLetter(letter) && letter != 'y' && isConsonant(next) && next != 'r' &&
        ((i + 3 == word.size() && at(i + 2) == 'e') ||
         (i + 4 == word.size() && at(i + 2) == 'i' && at(i + 3) == 'e' && letter != 'e' && letter != 'i'))) {
      constexpr std::string_view kLong[] = {"eɪ", "iː", "aɪ", "əʊ", "uː"};
      const std::string_view vowels = "aeiou";
      if (letter == 'u') out += "j";  // before the stress, as eSpeak writes "zjˈuːm"
      // Both lists are in the same order, and y was excluded above, so find always succeeds. Only
      // the vowel is consumed: in "dake" the k follows and the final e is then dropped as silent,
      // giving "dˈeɪk".
      vowel(kLong[vowels.find(letter)]);
      ++i;
      continue;
    }
    // An r between consonants is a syllable of its own ("camrn" "kˈamən").
    if (letter == 'r' && i > 0 && isConsonant(at(i - 1)) && isConsonant(next)) {
      // The schwa bypasses vowel(), so it neither takes the stress nor uses it up for a later
      // vowel.
      out += "ə";
      ++i;
      continue;
    }
    if (next != '\0') {
      const char pair[2] = {letter, next};
      const std::string_view letters(pair, 2);
      const Digraph* matched = nullptr;
      for (const Digraph& d : kDigraphs) {
        if (d.letters == letters) matched = &d;
      }
      if (matched != nullptr) {
        // A vowel pair may carry the stress, a consonant pair may not. The empty "gh" simply
        // vanishes: "night" gives "nˈɪt".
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
      // The r is consumed with its vowel and not sounded: "zorb" gives "zˈɔːb".
      i += 2;
      continue;
    }
    if (next == 'r' && !isVowelLetter(at(i + 2)) && (letter == 'e' || letter == 'i' || letter == 'u')) {
      // "tern" gives "tˈɜːn", but the second syllable of "number" is reduced: "nˈʌmbə".
      vowel(stressed ? "ə" : "ɜː");
      i += 2;
      continue;
    }
    const bool last = next == '\0';
    // The e is dropped only when an earlier vowel has the stress, so "he" keeps its single vowel:
    // "hˈɛ".
    if (letter == 'e' && last && stressed && i > 0 && !isVowelLetter(at(i - 1))) break;  // a silent final e
    if (letter == 'o' && last) {
      vowel("əʊ");
    } else if (isVowelLetter(letter) && !(letter == 'y' && i == 0)) {
      // An initial y is a consonant and goes to the branch below; anywhere else it is a vowel and
      // can take the stress, as in "my" "mˈi".
      vowel(singleLetter(letter, next, i == 0));
    } else {
      out += singleLetter(letter, next, i == 0);
    }
    ++i;
  }
}

}  // namespace talvox
