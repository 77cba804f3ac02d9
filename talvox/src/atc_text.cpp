#include "atc_text.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace talvox {
namespace {

constexpr std::array<std::string_view, 10> kFaaDigits = {"zero", "one", "two",   "three", "four",
                                                         "five", "six", "seven", "eight", "niner"};
constexpr std::array<std::string_view, 10> kIcaoDigits = {"zero", "one", "two",   "tree",  "fower",
                                                          "fife", "six", "seven", "eight", "niner"};
constexpr std::array<std::string_view, 26> kAlphabet = {
    "alfa",    "bravo", "charlie", "delta",  "echo",     "foxtrot", "golf",   "hotel",  "india",
    "juliett", "kilo",  "lima",    "mike",   "november", "oscar",   "papa",   "quebec", "romeo",
    "sierra",  "tango", "uniform", "victor", "whiskey",  "x-ray",   "yankee", "zulu"};

struct Replacement {
  std::string_view written;
  std::string_view spoken;
};

// Matched as written: a lower-case "ils" is an ordinary word and stays one.
constexpr std::array<Replacement, 12> kAbbreviations = {{
    {"ILS", "I L S"},
    {"VOR", "V O R"},
    {"DME", "D M E"},
    {"NDB", "N D B"},
    {"QNH", "Q N H"},
    {"QFE", "Q F E"},
    {"ATC", "A T C"},
    {"VFR", "V F R"},
    {"IFR", "I F R"},
    {"RNAV", "R-NAV"},
    {"RWY", "runway"},
    {"FL", "flight level"},
}};

// Units, alone or written straight after a number ("12,500ft", "15KT", "10NM").
constexpr std::array<Replacement, 8> kUnits = {{
    {"ft", "feet"},
    {"FT", "feet"},
    {"KT", "knots"},
    {"kt", "knots"},
    {"KTS", "knots"},
    {"kts", "knots"},
    {"NM", "miles"},
    {"nm", "miles"},
}};

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool isLower(char c) {
  return c >= 'a' && c <= 'z';
}
bool isAsciiLetter(char c) {
  return isUpper(c) || isLower(c);
}
bool isHighByte(char c) {
  return static_cast<unsigned char>(c) >= 0x80;
}
// Bytes outside ASCII belong to words, so "Zürich" is never cut into a lone capital and the rest.
bool isWordByte(char c) {
  return isDigit(c) || isAsciiLetter(c) || isHighByte(c);
}
bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), isDigit);
}

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (isUpper(c)) c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool isOneOf(std::string_view lowerWord, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), lowerWord) != words.end();
}

std::optional<std::string_view> lookup(std::string_view written, const auto& table) {
  for (const Replacement& r : table) {
    if (r.written == written) return r.spoken;
  }
  return std::nullopt;
}

// --- Tokens ------------------------------------------------------------------------------------------

struct Token {
  std::string_view text;
  bool word = false;
};

// A thousands group: exactly three digits at `i`, and no fourth.
bool groupFollows(std::string_view text, std::size_t i) {
  return i + 3 <= text.size() && allDigits(text.substr(i, 3)) &&
         (i + 3 == text.size() || !isDigit(text[i + 3]));
}

// End of the word starting at `begin`. A number keeps its thousands commas and one decimal point or
// wind slash inside the word, so "12,500", "124.85" and "270/15" each stay one token.
std::size_t wordEnd(std::string_view text, std::size_t begin) {
  std::size_t i = begin;
  bool numeric = true;  // digits and thousands commas only so far
  while (i < text.size()) {
    const char c = text[i];
    if (isWordByte(c)) {
      numeric = numeric && isDigit(c);
      ++i;
      continue;
    }
    const bool betweenDigits = numeric && i > begin && i + 1 < text.size() && isDigit(text[i + 1]);
    if (betweenDigits && c == ',' && groupFollows(text, i + 1)) {
      ++i;
      continue;
    }
    if (betweenDigits && (c == '.' || c == '/')) {
      numeric = false;
      ++i;
      continue;
    }
    break;
  }
  return i;
}

std::vector<Token> tokenize(std::string_view text) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    const bool word = isWordByte(text[i]);
    std::size_t end = i;
    if (word) {
      end = wordEnd(text, i);
    } else {
      while (end < text.size() && !isWordByte(text[end])) ++end;
    }
    tokens.push_back({text.substr(i, end - i), word});
    i = end;
  }
  return tokens;
}

bool endsClause(const Token& t) {
  return !t.word && t.text.find_first_of(",;:.!?\n") != std::string_view::npos;
}
bool onlySpaces(const Token& t) {
  return !t.word && t.text.find_first_not_of(" \t") == std::string_view::npos;
}

// --- Spoken forms ------------------------------------------------------------------------------------

class Speaker {
 public:
  explicit Speaker(AtcStyle style) : style_(style) {}

  [[nodiscard]] std::string digits(std::string_view s) const {
    const auto& names = style_ == AtcStyle::kIcao ? kIcaoDigits : kFaaDigits;
    std::string out;
    for (const char c : s) {
      if (!isDigit(c)) continue;
      append(out, names[static_cast<std::size_t>(c - '0')]);
    }
    return out;
  }

  // Letters in the spelling alphabet, digits one by one.
  [[nodiscard]] std::string spell(std::string_view s) const {
    std::string out;
    for (const char c : s) {
      if (isAsciiLetter(c)) {
        append(out, kAlphabet[static_cast<std::size_t>((c | 0x20) - 'a')]);
      } else {
        append(out, digits(std::string_view(&c, 1)));
      }
    }
    return out;
  }

  [[nodiscard]] std::string_view decimalPoint() const {
    return style_ == AtcStyle::kIcao ? "decimal" : "point";
  }
  [[nodiscard]] std::string_view center() const { return style_ == AtcStyle::kIcao ? "centre" : "center"; }
  // The ICAO manual's TOU-SAND, which a listener tells from "five" and "eight" better than "thousand".
  [[nodiscard]] std::string_view thousand() const {
    return style_ == AtcStyle::kIcao ? "tousand" : "thousand";
  }

  // Whole thousands and one digit of hundreds ("one two thousand five hundred"); nothing for any
  // other number, which the caller then says digit by digit.
  [[nodiscard]] std::optional<std::string> altitude(std::string_view s) const {
    if (s.size() < 3 || s.size() > 5 || s.front() == '0' || !allDigits(s)) return std::nullopt;
    if (s.substr(s.size() - 2) != "00") return std::nullopt;
    const std::string_view thousands = s.substr(0, s.size() - 3);
    const char hundreds = s[s.size() - 3];
    std::string out;
    if (!thousands.empty()) {
      append(out, digits(thousands));
      append(out, thousand());
    }
    if (hundreds != '0') {
      append(out, digits(std::string_view(&hundreds, 1)));
      append(out, "hundred");
    }
    return out;
  }

  static void append(std::string& out, std::string_view words) {
    if (words.empty()) return;
    if (!out.empty()) out += ' ';
    out += words;
  }

 private:
  AtcStyle style_;
};

// A written number: digits with thousands commas, or digits, a point and digits.
struct Number {
  std::string whole;  // commas removed
  std::string fraction;
  bool decimal = false;
};

std::optional<Number> parseNumber(std::string_view s) {
  Number n;
  const std::size_t point = s.find('.');
  std::string_view whole = s.substr(0, point);
  if (point != std::string_view::npos) {
    n.decimal = true;
    n.fraction = std::string(s.substr(point + 1));
    if (!allDigits(n.fraction)) return std::nullopt;
  }
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (whole[i] == ',' && i > 0 && groupFollows(whole, i + 1)) continue;
    if (!isDigit(whole[i])) return std::nullopt;
    n.whole += whole[i];
  }
  if (n.whole.empty()) return std::nullopt;
  return n;
}

// What the words around a number say about it.
struct NumberContext {
  bool altitude = false;   // after climb, maintain ... or before feet
  bool altimeter = false;  // right after altimeter, QNH or QFE
  bool frequency = false;  // after contact, monitor or frequency in the same clause
};

class Rewriter {
 public:
  Rewriter(std::string_view text, AtcStyle style) : tokens_(tokenize(text)), speak_(style) {}

  std::string run() {
    std::vector<std::optional<std::string>> spoken(tokens_.size());
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
      const Token& t = tokens_[i];
      if (endsClause(t)) {
        crossSeen_ = frequencyWordSeen_ = false;
        continue;
      }
      if (!t.word) continue;
      if (auto altitude = spacedAltitude(i)) {
        spoken[i] = std::move(altitude);
        spoken[i + 1] = spoken[i + 2] = "";
        i += 2;
        continue;
      }
      spoken[i] = rewrite(i);
      const std::string lower = lowerAscii(t.text);
      crossSeen_ = crossSeen_ || isOneOf(lower, {"cross", "crossing"});
      frequencyWordSeen_ = frequencyWordSeen_ || isOneOf(lower, {"contact", "monitor", "frequency"});
    }
    std::string out;
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
      if (spoken[i]) {
        out += *spoken[i];
      } else if (joinsRewrittenWord(i, spoken)) {
        // The phonemizer reads letters joined by "-" as one word, which no lexicon holds.
        out += ' ';
      } else {
        out += tokens_[i].text;
      }
    }
    return out;
  }

 private:
  [[nodiscard]] bool joinsRewrittenWord(std::size_t i,
                                        const std::vector<std::optional<std::string>>& spoken) const {
    if (tokens_[i].text != "-" || i == 0 || i + 1 >= tokens_.size()) return false;
    return tokens_[i - 1].word && tokens_[i + 1].word && (spoken[i - 1] || spoken[i + 1]);
  }

  [[nodiscard]] std::optional<std::string> rewrite(std::size_t i) const {
    const std::string_view w = tokens_[i].text;
    if (std::any_of(w.begin(), w.end(), isHighByte)) return digitsAmongText(w);
    if (const auto abbreviation = lookup(w, kAbbreviations)) return std::string(*abbreviation);
    if (const auto unit = lookup(w, kUnits)) return std::string(*unit);
    // "I" alone is the pronoun of "I say again"; taxiway names avoid the letter.
    if (w.size() == 1 && isUpper(w[0]) && w[0] != 'I') return speak_.spell(w);
    if (std::none_of(w.begin(), w.end(), isDigit)) return std::nullopt;
    if (auto s = flightLevel(w)) return s;
    if (auto s = runway(w)) return s;
    if (auto s = time(w)) return s;
    if (auto s = wind(w)) return s;
    if (auto s = numberWithUnit(w)) return s;
    const bool lettersAndDigits =
        std::all_of(w.begin(), w.end(), [](char c) { return isDigit(c) || isAsciiLetter(c); });
    if (lettersAndDigits && std::any_of(w.begin(), w.end(), isUpper)) return speak_.spell(w);
    if (const auto n = parseNumber(w)) return number(*n, contextOf(i, i));
    return digitsAmongText(w);
  }

  // "FL350", "FL080".
  [[nodiscard]] std::optional<std::string> flightLevel(std::string_view w) const {
    if (w.size() < 4 || w.size() > 5 || w.substr(0, 2) != "FL" || !allDigits(w.substr(2)))
      return std::nullopt;
    return "flight level " + speak_.digits(w.substr(2));
  }

  // "27L", "09R", "18C": a runway number from 01 to 36 and its side.
  [[nodiscard]] std::optional<std::string> runway(std::string_view w) const {
    if (w.size() < 2 || w.size() > 3 || !allDigits(w.substr(0, w.size() - 1))) return std::nullopt;
    const std::string_view number = w.substr(0, w.size() - 1);
    const int value = number.size() == 1 ? number[0] - '0' : (number[0] - '0') * 10 + (number[1] - '0');
    if (value < 1 || value > 36) return std::nullopt;
    std::string_view side;
    switch (w.back()) {
      case 'L':
        side = "left";
        break;
      case 'R':
        side = "right";
        break;
      case 'C':
        side = speak_.center();
        break;
      default:
        return std::nullopt;
    }
    std::string out = speak_.digits(number);
    Speaker::append(out, side);
    return out;
  }

  // "1430Z", and the day in front of it as weather reports write it ("141430Z").
  [[nodiscard]] std::optional<std::string> time(std::string_view w) const {
    if ((w.size() != 5 && w.size() != 7) || w.back() != 'Z' || !allDigits(w.substr(0, w.size() - 1))) {
      return std::nullopt;
    }
    return speak_.digits(w) + " zulu";
  }

  // "270/15", "270/15KT".
  [[nodiscard]] std::optional<std::string> wind(std::string_view w) const {
    const std::size_t slash = w.find('/');
    if (slash != 3 || !allDigits(w.substr(0, 3))) return std::nullopt;
    std::string_view speed = w.substr(4);
    std::size_t speedDigits = 0;
    while (speedDigits < speed.size() && isDigit(speed[speedDigits])) ++speedDigits;
    const std::string_view unit = speed.substr(speedDigits);
    const auto unitWord = lookup(unit, kUnits);
    if (speedDigits < 1 || speedDigits > 3 || (!unit.empty() && unitWord != "knots")) return std::nullopt;
    std::string out = speak_.digits(w.substr(0, 3)) + " at " + speak_.digits(speed.substr(0, speedDigits));
    if (unitWord) Speaker::append(out, *unitWord);
    return out;
  }

  // "12,500ft", "15KT", "10NM".
  [[nodiscard]] std::optional<std::string> numberWithUnit(std::string_view w) const {
    std::size_t split = w.size();
    while (split > 0 && isAsciiLetter(w[split - 1])) --split;
    const auto unitWord = lookup(w.substr(split), kUnits);
    if (split == 0 || !unitWord) return std::nullopt;
    const auto n = parseNumber(w.substr(0, split));
    if (!n) return std::nullopt;
    std::string out = number(*n, {.altitude = *unitWord == "feet"});
    Speaker::append(out, *unitWord);
    return out;
  }

  [[nodiscard]] std::string number(const Number& n, const NumberContext& context) const {
    if (n.decimal) {
      if (context.altimeter) return speak_.digits(n.whole + n.fraction);
      std::string fraction = n.fraction;
      if (context.frequency || isAirbandMegahertz(n.whole)) {
        while (fraction.size() > 1 && fraction.back() == '0') fraction.pop_back();
      }
      std::string out = speak_.digits(n.whole);
      Speaker::append(out, speak_.decimalPoint());
      Speaker::append(out, speak_.digits(fraction));
      return out;
    }
    if (context.altitude) {
      if (auto words = speak_.altitude(n.whole)) return *words;
    }
    return speak_.digits(n.whole);
  }

  static bool isAirbandMegahertz(std::string_view whole) {
    return whole.size() == 3 && whole >= "108" && whole <= "137";
  }

  // Digits said one by one, everything else of the word kept: "2nd", "27—".
  [[nodiscard]] std::string digitsAmongText(std::string_view w) const {
    std::string out;
    std::size_t i = 0;
    while (i < w.size()) {
      const bool digitRun = isDigit(w[i]);
      std::size_t end = i;
      while (end < w.size() && isDigit(w[end]) == digitRun) ++end;
      Speaker::append(out,
                      digitRun ? speak_.digits(w.substr(i, end - i)) : std::string(w.substr(i, end - i)));
      i = end;
    }
    return out;
  }

  // The context of a number written from token `first` to token `last`.
  [[nodiscard]] NumberContext contextOf(std::size_t first, std::size_t last) const {
    NumberContext c;
    const std::string previous = lowerAscii(adjacentWord(first, -1));
    const std::string next = lowerAscii(adjacentWord(last, +1));
    c.altimeter = isOneOf(previous, {"altimeter", "qnh", "qfe"});
    c.frequency = frequencyWordSeen_;
    const bool speed = isOneOf(next, {"knots", "kt", "kts", "mach"});
    c.altitude = !speed && (isOneOf(next, {"ft", "feet"}) || afterAltitudeWord(first));
    return c;
  }

  // "climb to 6 000 feet": the ICAO manuals part thousands with a space. Joined only where the whole
  // is an altitude; elsewhere both parts are said digit by digit, which reads the same.
  [[nodiscard]] std::optional<std::string> spacedAltitude(std::size_t i) const {
    if (i + 2 >= tokens_.size()) return std::nullopt;
    const std::string_view high = tokens_[i].text;
    const std::string_view low = tokens_[i + 2].text;
    if (!tokens_[i].word || high.size() > 2 || !allDigits(high) || tokens_[i + 1].text != " " ||
        !tokens_[i + 2].word || low.size() != 3 || !allDigits(low) || allDigits(adjacentWord(i + 2, +1))) {
      return std::nullopt;
    }
    if (!contextOf(i, i + 2).altitude) return std::nullopt;
    return speak_.altitude(std::string(high) + std::string(low));
  }

  // The word next to token `i` with only spaces between; empty when there is none.
  [[nodiscard]] std::string_view adjacentWord(std::size_t i, int direction) const {
    const auto step = [&](std::size_t at) -> std::optional<std::size_t> {
      if (direction < 0 ? at == 0 : at + 1 >= tokens_.size()) return std::nullopt;
      return direction < 0 ? at - 1 : at + 1;
    };
    auto at = step(i);
    if (at && onlySpaces(tokens_[*at])) at = step(*at);
    return at && tokens_[*at].word ? tokens_[*at].text : std::string_view();
  }

  // "climb and maintain 5000", "descend to 3000", "cross CAMRN at or above 11000": the number follows
  // an altitude word, or "at" in a clause that began with "cross", with only linking words between.
  [[nodiscard]] bool afterAltitudeWord(std::size_t i) const {
    constexpr int kMostLinkingWords = 4;
    int linking = 0;
    bool atSeen = false;
    for (std::size_t j = i; j-- > 0;) {
      const Token& t = tokens_[j];
      if (endsClause(t)) return false;
      if (!t.word) continue;
      const std::string word = lowerAscii(t.text);
      if (isOneOf(word, {"to", "and", "or", "at", "above", "below", "then"}) && linking < kMostLinkingWords) {
        atSeen = atSeen || word == "at";
        ++linking;
        continue;
      }
      if (isOneOf(word, {"climb", "climbing", "descend", "descending", "maintain", "maintaining", "altitude",
                         "expect", "cross", "crossing"})) {
        return true;
      }
      return atSeen && crossSeen_ && !isDigit(word.front());
    }
    return false;
  }

  std::vector<Token> tokens_;
  Speaker speak_;
  bool crossSeen_ = false;          // "cross" earlier in the current clause
  bool frequencyWordSeen_ = false;  // "contact", "monitor" or "frequency" earlier in the clause
};

}  // namespace

std::optional<AtcStyle> atcStyleFromInt(int value) noexcept {
  switch (value) {
    case static_cast<int>(AtcStyle::kFaa):
      return AtcStyle::kFaa;
    case static_cast<int>(AtcStyle::kIcao):
      return AtcStyle::kIcao;
    default:
      return std::nullopt;
  }
}

std::string speakableAtcText(std::string_view text, AtcStyle style) {
  return Rewriter(text, style).run();
}

}  // namespace talvox
