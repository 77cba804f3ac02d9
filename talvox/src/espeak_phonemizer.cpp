#include "espeak_phonemizer.h"

#include <sys/stat.h>

#include <algorithm>
#include <iterator>

#include "debug_log.h"

namespace talvox {
namespace {

constexpr bool isMark(char c) noexcept {
  return c == ',' || c == '.' || c == '?' || c == '!' || c == ':' || c == ';';
}
constexpr bool isCloser(char c) noexcept {
  return c == '"' || c == '\'' || c == ')' || c == ']' || c == '}' || c == '>';
}
constexpr bool isBlank(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
// En and em dash.
constexpr std::string_view kDashes[] = {" \xE2\x80\x93 ", " \xE2\x80\x94 "};

// A text whose lines do not match its clauses is run again a clause at a time, up to this many runs;
// beyond that its lines are joined without their marks.
constexpr std::size_t kMaxClauseRuns = 64;

std::string_view trimBlanks(std::string_view s) noexcept {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Whether the marks in [begin, end) go on with the sentence: the program reads one or two full stops
// before a lower-case word on the same line as part of an abbreviation.
bool continuesSentence(std::string_view text, std::size_t begin, std::size_t end) noexcept {
  if (end - begin > 2 || text.substr(begin, end - begin).find_first_not_of('.') != std::string_view::npos)
    return false;
  while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) ++end;
  return end < text.size() && text[end] >= 'a' && text[end] <= 'z';
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    if (!out.empty()) out += ' ';
    out += line;
  }
  return out;
}

}  // namespace

std::vector<EspeakClause> espeakClauses(std::string_view text) {
  std::vector<EspeakClause> clauses;
  std::size_t start = 0;
  // Adds the clause from `start` whose words end at `wordsEnd` and which ends at `end`.
  const auto add = [&](std::size_t wordsEnd, std::size_t end, std::string_view marks) {
    if (!trimBlanks(text.substr(start, wordsEnd - start)).empty())
      clauses.push_back({trimBlanks(text.substr(start, end - start)), marks});
    start = end;
  };
  for (std::size_t i = 0; i < text.size();) {
    if (!isMark(text[i])) {
      const auto dash = std::find_if(std::begin(kDashes), std::end(kDashes),
                                     [&](std::string_view d) { return text.substr(i).starts_with(d); });
      if (dash != std::end(kDashes)) {
        add(i, i + dash->size(), {});
        i = start;
      } else {
        ++i;
      }
      continue;
    }
    std::size_t marksEnd = i;
    while (marksEnd < text.size() && isMark(text[marksEnd])) ++marksEnd;
    std::size_t end = marksEnd;
    while (end < text.size() && isCloser(text[end])) ++end;
    const bool breaks = end == text.size() ||
                        (isBlank(text[end]) && (end != marksEnd || !continuesSentence(text, i, marksEnd)));
    if (breaks) add(i, end, text.substr(i, marksEnd - i));
    i = end;
  }
  add(text.size(), text.size(), {});
  return clauses;
}

std::string joinEspeakClauses(std::span<const std::string> ipa, std::span<const EspeakClause> clauses) {
  std::string out;
  for (std::size_t i = 0; i < clauses.size() && i < ipa.size(); ++i) {
    if (ipa[i].empty() && clauses[i].marks.empty()) continue;
    if (!out.empty()) out += ' ';
    out += ipa[i];
    out += clauses[i].marks;
  }
  return out;
}

bool EspeakPhonemizer::enable(std::string_view path, std::string_view voice) {
  std::string program(path);
  struct stat info {};
  if (::stat(program.c_str(), &info) != 0) {
    debugOutput("[Phonemizer] espeak-ng not found at path\n");
    return false;
  }
  const std::string version = RunCapture({program, "--version"}, limits_);
  if (version.size() < 9 || version.find("eSpeak NG") == std::string::npos) {
    debugOutput("[Phonemizer] espeak-ng test failed\n");
    return false;
  }
  path_ = std::move(program);
  voice_ = voice;
  enabled_ = true;
  debugOutput("[Phonemizer] espeak-ng mode enabled\n");
  return true;
}

std::vector<std::string> EspeakPhonemizer::runLines(std::string_view text) const {
  const std::string output = RunCapture(espeakArguments(path_, voice_, text), limits_);
  const std::vector<std::string_view> lines = espeakOutputLines(output);
  return {lines.begin(), lines.end()};
}

std::string EspeakPhonemizer::run(std::string_view text) const {
  const std::vector<std::string> lines = runLines(text);
  if (lines.empty()) return {};
  const std::vector<EspeakClause> clauses = espeakClauses(text);
  if (lines.size() == clauses.size()) return joinEspeakClauses(lines, clauses);

  // The program cut the text elsewhere (a dash or a mark read differently): each clause on its own
  // tells which phonemes are whose.
  if (clauses.size() > 1 && clauses.size() <= kMaxClauseRuns) {
    std::vector<std::string> ipa;
    ipa.reserve(clauses.size());
    for (const EspeakClause& clause : clauses) ipa.push_back(joinLines(runLines(clause.text)));
    if (std::all_of(ipa.begin(), ipa.end(), [](const std::string& s) { return s.empty(); })) return {};
    return joinEspeakClauses(ipa, clauses);
  }
  const std::string ipa[] = {joinLines(lines)};
  const EspeakClause whole[] = {{text, clauses.empty() ? std::string_view{} : clauses.back().marks}};
  return joinEspeakClauses(ipa, whole);
}

}  // namespace talvox
