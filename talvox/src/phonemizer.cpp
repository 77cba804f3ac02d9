/*
 * Turns English text into IPA and IPA into a voice model's ids, mostly by passing the work to the
 * lexicon, normalisation, context and letter rules. PhonemizeText normalises and tokenises the
 * text, lets the context rules choose each word's reading with appendWord as their lookup, then
 * joins the readings. The loaded lexicon and the parsed id map are state that later calls read, so
 * loading comes first.
 */
#include "phonemizer.h"

#include "context_rules.h"
#include "lexicon_formats.h"
#include "text_normalization.h"

namespace talvox {

bool Phonemizer::LoadLexiconBinary(const std::uint8_t* data, std::size_t size) {
  return loadLexiconBinary(lexicon_, data, size);
}

bool Phonemizer::LoadLexiconFile(const char* path) {
  return loadLexiconFile(lexicon_, lexiconStorage_, path);
}

bool Phonemizer::LoadLexiconText(std::vector<std::uint8_t> text) {
  return loadLexiconText(lexicon_, lexiconStorage_, std::move(text));
}

std::string Phonemizer::NormalizeText(std::string_view text) {
  return normalizeText(text);
}

std::vector<std::string_view> Phonemizer::TokenizeText(std::string_view normalized) {
  return tokenizeText(normalized);
}

namespace {

// American and British spellings of one word ("organization", "organisation"; "color", "colour"),
// which eSpeak NG reads alike: a word list of one has only its own.
constexpr std::pair<std::string_view, std::string_view> kSpellings[] = {
    {"iz", "is"},  {"is", "iz"},   {"yz", "ys"},   {"ys", "yz"}, {"or", "our"},
    {"our", "or"}, {"ens", "enc"}, {"enc", "ens"}, {"er", "re"}, {"re", "er"},
};

}  // namespace

// Tries one pair at a time in table order, changing only the last place it occurs; the first
// respelling with an entry wins. "organisation" has no "iz", so the "is" pair makes it
// "organization"; "colour" has no "or", so it reaches "our" and becomes "color".
std::optional<std::string_view> Phonemizer::findOtherSpelling(std::string_view lowerWord) const {
  for (const auto& [from, to] : kSpellings) {
    const std::size_t at = lowerWord.rfind(from);
    if (at == std::string_view::npos) continue;
    std::string other(lowerWord);
    other.replace(at, from.size(), to);
    if (const auto ipa = lexicon_.find(other)) return ipa;
  }
  return std::nullopt;
}

// Expects a word already in lower case and adds to `out` without clearing it. The first source
// that knows the word ends the search, so a word's own entry beats a respelling.
void Phonemizer::appendWord(std::string& out, std::string_view lowerWord) const {
  if (lowerWord.size() == 1) {
    if (const auto name = LetterNameTable(lowerWord[0])) {
      out += *name;
      return;
    }
  }
  if (const auto ipa = lexicon_.find(lowerWord)) {
    out += *ipa;
    return;
  }
  if (const auto ipa = findOtherSpelling(lowerWord)) {
    out += *ipa;
    return;
  }
  if (const auto parts = lexicon_.findCompound(lowerWord)) {
    out += *parts;
    return;
  }
  if (appendSpelled(out, lowerWord)) return;
  appendLetterToSound(out, lowerWord);
}

std::string Phonemizer::LookupWord(std::string_view word) const {
  std::string lower(word);
  for (char& c : lower) c = toAsciiLower(c);
  std::string out;
  appendWord(out, lower);
  return out;
}

std::string Phonemizer::LetterToSound(std::string_view word) {
  std::string out;
  appendLetterToSound(out, word);
  return out;
}

std::string Phonemizer::PhonemizeText(std::string_view text) const {
  // An empty result from eSpeak falls through to the lexicon path below.
  if (espeak_.enabled()) {
    std::string ipa = espeak_.run(text);
    if (!ipa.empty()) return ipa;
  }
  // Capitals stay for the context rules ("GNU" is spelled); every lookup is in lower case.
  const std::string normalized = normalizeText(text, LetterCase::kKeep);
  // The tokens are views, so `normalized` has to stay alive and unchanged until the loop ends.
  const std::vector<std::string_view> tokens = tokenizeText(normalized);
  const std::vector<WordReading> readings = readInContext(tokens, lexicon_, [this](std::string_view word) {
    std::string lower(word);
    for (char& c : lower) c = toAsciiLower(c);
    std::string ipa;
    appendWord(ipa, lower);
    return ipa;
  });
  std::string out;
  out.reserve(normalized.size() * 2);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string_view token = tokens[i];
    if (token == " ") {
      // The word branch may already have added a space, so one is added only where none ends the
      // output, and never at the start.
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else if (isMarkToken(token)) {
      out += token;
    } else {
      // A word run into the one before it takes the space between them away.
      if (readings[i].joined && !out.empty() && out.back() == ' ') out.pop_back();
      out += readings[i].ipa;
      if (i + 1 < tokens.size() && !isMarkToken(tokens[i + 1])) out += ' ';
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// A failed scan changes nothing, but one that finds no entries still replaces the map before
// returning false. Ids the configuration leaves out keep their previous values.
bool Phonemizer::ParsePhonemeIdMap(std::string_view config) {
  std::optional<PhonemeIdScan> scan = scanPhonemeIdMap(config);
  if (!scan) return false;
  phonemeIdMap_ = std::move(scan->map);
  if (scan->padId) padId_ = *scan->padId;
  if (scan->bosId) bosId_ = *scan->bosId;
  if (scan->eosId) eosId_ = *scan->eosId;
  return !phonemeIdMap_.empty();
}

std::vector<std::int64_t> Phonemizer::PhonemesToIds(std::string_view ipa) const {
  return phonemesToIds(ipa, phonemeIdMap_, padId_, bosId_, eosId_);
}

}  // namespace talvox
