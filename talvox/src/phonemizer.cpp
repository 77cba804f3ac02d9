#include "phonemizer.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <limits>

#include "debug_log.h"
#include "file_read.h"

namespace talvox {
namespace {

constexpr bool isLetter(unsigned char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr char toLower(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr bool isSpace(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
constexpr bool isMark(char c) noexcept {
  return c == '!' || c == ',' || c == '.' || c == '?';
}
constexpr bool isWordByte(char c) noexcept {
  return isLetter(static_cast<unsigned char>(c)) || c == '\'' || c == '-';
}
constexpr bool isVowelLetter(char lower) noexcept {
  return lower == 'a' || lower == 'e' || lower == 'i' || lower == 'o' || lower == 'u' || lower == 'y';
}
bool isMarkToken(std::string_view token) noexcept {
  return token.size() == 1 && isMark(token[0]);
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

// An unknown word without a vowel ("klm", "ndb") is a run of initials: its letter names, as one
// word stressed on the last.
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
      const char pair[2] = {toLower(word[i]), toLower(word[i + 1])};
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
    const char next = i + 1 < word.size() ? toLower(word[i + 1]) : '\0';
    out += singleLetter(toLower(word[i]), next, i == 0);
    ++i;
  }
}

std::uint32_t readU16(const std::uint8_t* p) noexcept {
  return static_cast<std::uint32_t>(p[0] | (p[1] << 8));
}

// Where the entry at `pos` (word, then IPA, each after its u16 length) ends; nullopt when the data
// stops inside it.
std::optional<std::size_t> entryEnd(const std::uint8_t* data, std::size_t size, std::size_t pos) {
  for (int field = 0; field < 2; ++field) {
    if (size - pos < 2) return std::nullopt;
    const std::size_t length = readU16(data + pos);
    pos += 2;
    if (length > size - pos) return std::nullopt;
    pos += length;
  }
  return pos;
}

void appendU32(std::vector<std::uint8_t>& out, std::size_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace

std::optional<std::string_view> LetterNameTable(char letter) noexcept {
  if (!isLetter(static_cast<unsigned char>(letter))) return std::nullopt;
  return kLetterNames[static_cast<std::size_t>(toLower(letter) - 'a')];
}

bool Phonemizer::LoadLexiconBinary(const std::uint8_t* data, std::size_t size) {
  // Entries are addressed by 32-bit offsets; no real lexicon comes near 4 GB.
  if (data == nullptr || size < 4 || size > std::numeric_limits<std::uint32_t>::max()) return false;
  const std::uint32_t count =
      data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
  lexicon_.reset({data, size}, Lexicon::Layout::kBinary);
  // The declared count is reserved at once (one rehash), but never beyond what the bytes can hold:
  // a hostile count must not allocate gigabytes.
  lexicon_.reserve(std::min<std::size_t>(count, (size - 4) / 4));

  // Entries go into the table in batches; those read before a failure stay loaded.
  std::array<std::uint32_t, 256> batch{};
  std::size_t pending = 0;
  const auto flush = [&] {
    lexicon_.insert(std::span(batch.data(), pending));
    pending = 0;
  };
  std::size_t pos = 4;
  for (std::uint32_t read = 0; read < count && pos != size; ++read) {  // may end cleanly between entries
    const auto end = entryEnd(data, size, pos);
    if (!end) {
      flush();
      return false;
    }
    batch[pending++] = static_cast<std::uint32_t>(pos);
    if (pending == batch.size()) flush();
    pos = *end;
  }
  flush();
  return true;
}

bool Phonemizer::LoadLexiconFile(const char* path) {
  auto bytes = readWholeFile<std::vector<std::uint8_t>>(path);
  if (!bytes) return false;
  if (!bytes->empty() && (*bytes)[0] == '{') return LoadLexiconText(std::move(*bytes));
  lexiconStorage_ = std::move(*bytes);
  return LoadLexiconBinary(lexiconStorage_.data(), lexiconStorage_.size());
}

// The text form is rewritten once into length-prefixed entries, so both forms share one table.
bool Phonemizer::LoadLexiconText(std::vector<std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::vector<std::uint8_t> entries;
  entries.reserve(text.size());
  std::vector<std::uint32_t> offsets;
  for (std::size_t pos = 0;;) {
    const std::size_t wordOpen = text.find('"', pos);
    if (wordOpen == std::string_view::npos) break;
    const std::size_t wordClose = text.find('"', wordOpen + 1);
    if (wordClose == std::string_view::npos) break;
    const std::size_t colon = text.find(':', wordClose + 1);
    if (colon == std::string_view::npos) break;
    const std::size_t ipaOpen = text.find('"', colon + 1);
    if (ipaOpen == std::string_view::npos) break;
    const std::size_t ipaClose = text.find('"', ipaOpen + 1);
    if (ipaClose == std::string_view::npos) break;

    const std::string_view word = text.substr(wordOpen + 1, wordClose - wordOpen - 1);
    const std::string_view ipa = text.substr(ipaOpen + 1, ipaClose - ipaOpen - 1);
    if (entries.size() + word.size() + ipa.size() + 8 > std::numeric_limits<std::uint32_t>::max())
      return false;
    offsets.push_back(static_cast<std::uint32_t>(entries.size()));
    appendU32(entries, word.size());
    entries.insert(entries.end(), word.begin(), word.end());
    appendU32(entries, ipa.size());
    entries.insert(entries.end(), ipa.begin(), ipa.end());
    pos = ipaClose + 1;
  }
  lexiconStorage_ = std::move(entries);
  lexicon_.reset(lexiconStorage_, Lexicon::Layout::kWide);
  lexicon_.reserve(offsets.size());
  lexicon_.insert(offsets);
  return lexicon_.size() != 0;
}

std::string Phonemizer::NormalizeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (isLetter(static_cast<unsigned char>(c))) {
      out += toLower(c);
    } else if (isSpace(c)) {
      if (out.empty() || out.back() != ' ') out += ' ';
    } else if (c == '\'' || c == '-' || isMark(c)) {
      out += c;
    }
  }
  const std::size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  out.erase(out.find_last_not_of(' ') + 1);
  out.erase(0, first);
  return out;
}

std::vector<std::string_view> Phonemizer::TokenizeText(std::string_view normalized) {
  std::vector<std::string_view> tokens;
  for (std::size_t i = 0; i < normalized.size();) {
    const char c = normalized[i];
    if (isWordByte(c)) {
      std::size_t end = i + 1;
      while (end < normalized.size() && isWordByte(normalized[end])) ++end;
      tokens.push_back(normalized.substr(i, end - i));
      i = end;
      continue;
    }
    if (isMark(c) || c == ' ') tokens.push_back(normalized.substr(i, 1));
    ++i;
  }
  return tokens;
}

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
  if (appendSpelled(out, lowerWord)) return;
  appendLetterToSound(out, lowerWord);
}

std::string Phonemizer::LookupWord(std::string_view word) const {
  std::string lower(word);
  for (char& c : lower) c = toLower(c);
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
  if (espeakMode_ && !espeakPath_.empty()) {
    std::string ipa = RunEspeak(text);
    if (!ipa.empty()) return ipa;
  }
  const std::string normalized = NormalizeText(text);
  const std::vector<std::string_view> tokens = TokenizeText(normalized);
  std::string out;
  out.reserve(normalized.size() * 2);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string_view token = tokens[i];
    if (token == " ") {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else if (isMarkToken(token)) {
      out += token;
    } else {
      appendWord(out, token);
      if (i + 1 < tokens.size() && !isMarkToken(tokens[i + 1])) out += ' ';
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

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

bool Phonemizer::EnableEspeak(std::string_view path, std::string_view voice) {
  std::string program(path);
  struct stat info {};
  if (::stat(program.c_str(), &info) != 0) {
    debugOutput("[Phonemizer] espeak-ng not found at path\n");
    return false;
  }
  const std::string version = RunCapture({program, "--version"}, captureLimits_);
  if (version.size() < 9 || version.find("eSpeak NG") == std::string::npos) {
    debugOutput("[Phonemizer] espeak-ng test failed\n");
    return false;
  }
  espeakPath_ = std::move(program);
  espeakVoice_ = voice;
  espeakMode_ = true;
  debugOutput("[Phonemizer] espeak-ng mode enabled\n");
  return true;
}

std::string Phonemizer::RunEspeak(std::string_view text) const {
  const std::string output = RunCapture(espeakArguments(espeakPath_, espeakVoice_, text), captureLimits_);
  return std::string(trimEspeakOutput(output));
}

}  // namespace talvox
