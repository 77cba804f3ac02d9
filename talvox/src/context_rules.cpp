#include "context_rules.h"

#include <algorithm>
#include <optional>

#include "letter_rules.h"
#include "text_normalization.h"

namespace talvox {
namespace {

bool isWord(std::string_view token) {
  return token != " " && !isMarkToken(token);
}

constexpr bool isUpper(char c) noexcept {
  return c >= 'A' && c <= 'Z';
}

// Two letters or more, all of them capitals ("GNU"; not "A", "Gnu" or "X-RAY").
bool inCapitals(std::string_view token) {
  return token.size() >= 2 && std::all_of(token.begin(), token.end(), isUpper);
}

std::string lowered(std::string_view token) {
  std::string lower(token);
  for (char& c : lower) c = toAsciiLower(c);
  return lower;
}

// The words of one clause (token indices), and its letters by case, as eSpeak NG counts them to
// decide whether a word in capitals is an abbreviation.
struct Clause {
  std::vector<std::size_t> words;
  std::size_t lower = 0;
  std::size_t upper = 0;
};

std::vector<Clause> clausesOf(std::span<const std::string_view> tokens) {
  std::vector<Clause> clauses(1);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (isMarkToken(tokens[i])) {
      if (!clauses.back().words.empty()) clauses.emplace_back();
      continue;
    }
    if (!isWord(tokens[i])) continue;
    clauses.back().words.push_back(i);
    for (const char c : tokens[i]) {
      if (isUpper(c)) {
        ++clauses.back().upper;
      } else if (isAsciiLetter(static_cast<unsigned char>(c))) {
        ++clauses.back().lower;
      }
    }
  }
  if (clauses.back().words.empty()) clauses.pop_back();
  return clauses;
}

}  // namespace

std::vector<WordReading> readInContext(std::span<const std::string_view> tokens, const Lexicon& lexicon,
                                       const std::function<std::string(std::string_view)>& alone) {
  std::vector<WordReading> out(tokens.size());
  std::vector<std::string> plain(tokens.size());
  std::vector<std::string> lower(tokens.size());
  std::vector<std::string_view> flags(tokens.size());
  std::string key;
  const auto entry = [&](std::string_view word, std::string_view suffix) {
    key.assign(word);
    key += '|';
    key += suffix;
    return lexicon.find(key);
  };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (!isWord(tokens[i])) continue;
    lower[i] = lowered(tokens[i]);
    plain[i] = alone(tokens[i]);
    flags[i] = entry(lower[i], "f").value_or("");
  }
  const auto has = [&](std::size_t i, char flag) { return flags[i].find(flag) != std::string_view::npos; };
  // Before a pause, a word or pair reads as before a consonant unless eSpeak reads it otherwise there.
  const auto atPlace = [&](std::string_view words, std::string_view place) {
    auto reading = entry(words, place);
    if (!reading && place == "p") reading = entry(words, "c");
    return reading;
  };

  const std::vector<Clause> clauses = clausesOf(tokens);
  // eSpeak pauses before some words ("and", "if") inside a clause, but not after its first word,
  // before its last, or within two words of the last such pause; briefly before others ("while")
  // but the last. Nothing links into a pause.
  std::vector<bool> pauseBefore(tokens.size(), false);
  int timeout = 0;
  for (const Clause& clause : clauses) {
    for (std::size_t k = 0; k < clause.words.size(); ++k) {
      const std::size_t i = clause.words[k];
      if (timeout > 0) --timeout;
      const bool last = k + 1 == clause.words.size();
      if (has(i, 'b') && k >= 2 && !last && timeout == 0) {
        pauseBefore[i] = true;
        timeout = 3;
      }
      if (has(i, 'r') && k >= 1 && !last) pauseBefore[i] = true;
    }
  }

  for (const Clause& clause : clauses) {
    // An abbreviation in capitals in a clause of mostly lower-case words is spelled.
    const bool lowerCaseClause = clause.lower > 3 && clause.upper <= clause.lower;
    // What the word before expects of this one: a verb ('v', or 's' for one ending in s), a noun
    // ('n') or a past form ('p'); "to" expects no verb ending in s ('t').
    char expected = 0;
    bool noS = false;
    const auto& words = clause.words;
    for (std::size_t k = 0; k < words.size(); ++k) {
      const std::size_t i = words[k];
      if (out[i].joined) continue;
      // "c", "v", "p" or "e": a consonant, a vowel or a pause after the word at clause position
      // `at`, or nothing.
      const auto placeAfter = [&](std::size_t at) {
        if (at + 1 >= words.size()) return std::string_view("e");
        if (pauseBefore[words[at + 1]]) return std::string_view("p");
        return startsWithVowel(plain[words[at + 1]]) ? std::string_view("v") : std::string_view("c");
      };
      const std::string_view place = placeAfter(k);
      std::optional<std::string> reading;
      std::size_t last = k;  // the clause position of the last word this reading covers

      if (inCapitals(tokens[i])) {
        if (const auto capitals = entry(lower[i], lowerCaseClause ? "u" : "U")) {
          reading = std::string(*capitals);
        } else if (lowerCaseClause && tokens[i].size() < 4 && !lexicon.find(lower[i])) {
          std::string spelled;
          appendLetterNames(spelled, lower[i]);
          reading = std::move(spelled);
        }
      }
      if (!reading && k + 1 < words.size()) {
        const std::size_t next = words[k + 1];
        const std::string pair = lower[i] + ' ' + lower[next];
        if (const auto joined = atPlace(pair, placeAfter(k + 1))) {
          reading = std::string(*joined);
          out[next].joined = true;
          last = k + 1;
        }
      }
      if (!reading && expected != 0) {
        const bool endsInS = lower[i].ends_with('s');
        std::string_view form;
        if ((expected == 'v' && !(noS && endsInS)) || (expected == 's' && endsInS)) form = "xv";
        if (expected == 'n') form = "xn";
        if (expected == 'p') form = "xp";
        if (!form.empty()) {
          if (const auto pos = entry(lower[i], form)) reading = std::string(*pos);
        }
      }
      if (!reading && k == 0 && (place == "c" || place == "p")) {
        if (const auto first = entry(lower[i], "a")) reading = std::string(*first);
      }
      if (!reading) {
        const auto placed = atPlace(lower[i], place);
        reading = placed ? std::string(*placed) : plain[i];
      }
      out[i].ipa = std::move(*reading);

      // The link into the word after the reading, unless eSpeak pauses before it.
      if (last + 1 < words.size() && !pauseBefore[words[last + 1]]) {
        const std::string spelling = last == k ? lower[i] : lower[i] + ' ' + lower[words[last]];
        appendLink(out[i].ipa, spelling, plain[words[last + 1]]);
      }

      // What this word expects of the next, in eSpeak's order; a word that expects nothing
      // passes on what it was expected to ('k', "not") or ends the expectation.
      const std::size_t cue = words[last];
      if (has(cue, 'p')) {
        expected = 'p';
      } else if (has(cue, 'v')) {
        expected = 'v';
      } else if (has(cue, 's')) {
        expected = 's';
      } else if (has(cue, 'n')) {
        expected = 'n';
      } else if (!has(cue, 'k')) {
        expected = 0;
      }
      if (!has(cue, 'k')) noS = has(cue, 't');
    }
  }
  return out;
}

}  // namespace talvox
