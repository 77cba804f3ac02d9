#include "context_rules.h"

#include <array>
#include <optional>

#include "text_normalization.h"

namespace talvox {
namespace {

constexpr std::array<std::string_view, 17> kVowels = {"a", "ɐ", "ɑ", "ɒ", "ɔ", "ə", "ɛ", "ɜ", "e",
                                                      "i", "ɪ", "o", "u", "ʊ", "ʌ", "æ", "ɚ"};

bool startsWithVowel(std::string_view ipa) {
  while (ipa.starts_with("ˈ") || ipa.starts_with("ˌ")) ipa.remove_prefix(std::string_view("ˈ").size());
  for (const std::string_view v : kVowels) {
    if (ipa.starts_with(v)) return true;
  }
  return false;
}

bool isWord(std::string_view token) {
  return token != " " && !isMarkToken(token);
}

// The next word of the same clause after token i, if any.
std::optional<std::size_t> nextWord(std::span<const std::string_view> tokens, std::size_t i) {
  for (std::size_t j = i + 1; j < tokens.size(); ++j) {
    if (isMarkToken(tokens[j])) return std::nullopt;
    if (isWord(tokens[j])) return j;
  }
  return std::nullopt;
}

// A close front vowel at the end ("i", "iː", "ɪ", not the end of "aɪ", "eɪ" or "ɔɪ") glides into a vowel
// after it; a final vowel spelled with an r ("four", "niner") sounds the r before one.
void linkToVowel(std::string& ipa, std::string_view word) {
  std::string_view core(ipa);
  if (core.ends_with("ː")) core.remove_suffix(std::string_view("ː").size());
  const bool closeFront = core.ends_with("i") || (core.ends_with("ɪ") && !core.ends_with("aɪ") &&
                                                  !core.ends_with("eɪ") && !core.ends_with("ɔɪ"));
  // A letter's name takes no glide ("B and"), but its r sounds ("R O").
  if (closeFront && word.size() > 1) {
    ipa += "ʲ";
    return;
  }
  const bool spelledR = word.ends_with("r") || word.ends_with("re");
  if (spelledR && (ipa.ends_with("ə") || ipa.ends_with("ː") || ipa.ends_with("ɐ"))) ipa += "ɹ";
}

}  // namespace

std::vector<WordReading> readInContext(std::span<const std::string_view> tokens, const Lexicon& lexicon,
                                       const std::function<std::string(std::string_view)>& alone) {
  std::vector<WordReading> out(tokens.size());
  std::vector<std::string> plain(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (isWord(tokens[i])) plain[i] = alone(tokens[i]);
  }
  // "c", "v" or "e": what follows the word at `i` in its clause.
  const auto placeAfter = [&](std::size_t i) {
    const auto next = nextWord(tokens, i);
    if (!next) return std::string_view("e");
    return startsWithVowel(plain[*next]) ? std::string_view("v") : std::string_view("c");
  };
  std::string key;
  const auto entry = [&](std::string_view words, std::string_view place) {
    key.assign(words);
    key += '|';
    key += place;
    return lexicon.find(key);
  };
  bool previousLetter = false;  // the word before, in this clause, is one letter
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (isMarkToken(tokens[i])) previousLetter = false;
    if (!isWord(tokens[i]) || out[i].joined) continue;
    std::string lower(tokens[i]);
    for (char& c : lower) c = toAsciiLower(c);
    const auto next = nextWord(tokens, i);
    if (next) {
      std::string pair = lower + ' ';
      for (const char c : tokens[*next]) pair += toAsciiLower(c);
      if (const auto reading = entry(pair, placeAfter(*next))) {
        out[i].ipa = *reading;
        out[*next].joined = true;
        if (placeAfter(*next) == "v") linkToVowel(out[i].ipa, pair);
        previousLetter = false;
        continue;
      }
    }
    const std::string_view place = placeAfter(i);
    // A letter beside another letter is spelled ("I L S"), not the pronoun or the article.
    const bool spelled = lower.size() == 1 && ((next && tokens[*next].size() == 1) || previousLetter);
    previousLetter = lower.size() == 1;
    const auto reading = spelled ? std::nullopt : entry(lower, place);
    out[i].ipa = reading ? std::string(*reading) : plain[i];
    if (place == "v") linkToVowel(out[i].ipa, lower);
  }
  return out;
}

}  // namespace talvox
