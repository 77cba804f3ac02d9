/*
 * Reads the phoneme id map out of a voice configuration and uses it to turn IPA into model ids.
 * scanPhonemeIdMap searches the text for the parts it needs instead of parsing the whole document,
 * with keyEnd, unescapeKey and readIds handling one entry at a time. phonemesToIds then splits
 * certain characters into base and combining mark and looks up one code point after another.
 */
#include "voice_config.h"

#include <array>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "debug_log.h"
#include "file_read.h"

namespace talvox {
namespace {

constexpr std::string_view kMapKey = "\"phoneme_id_map\"";

constexpr bool isSpace(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Handles values up to 0xFFFF, which is all that four hexadecimal digits can give. 0x259 takes the
// two-byte form: 0xC0 | 9 is C9 and 0x80 | 0x19 is 99.
void appendUtf8(std::string& out, unsigned long codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | ((codePoint >> 12) & 0x0F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

// "\uXXXX" as one code point each (no surrogate pairing), "\x" as x, a final lone "\" as itself.
std::string unescapeKey(std::string_view raw) {
  std::string key;
  key.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    if (raw[i] != '\\') {
      key += raw[i++];
      continue;
    }
    if (i + 1 == raw.size()) {
      key += '\\';
      break;
    }
    if (raw[i + 1] == 'u' && raw.size() - (i + 2) >= 4) {
      // The standard unsigned conversion: its leading hexadecimal digits give the value, and none
      // at all is an error (std::invalid_argument) that the initialisation reports as unexpected.
      appendUtf8(key, std::stoul(std::string(raw.substr(i + 2, 4)), nullptr, 16));
      i += 6;
      continue;
    }
    key += raw[i + 1];
    i += 2;
  }
  return key;
}

// Signed decimal integers, each after optional white space and followed by an optional ",".
std::vector<std::int32_t> readIds(std::string_view list) {
  std::vector<std::int32_t> ids;
  std::size_t i = 0;
  // Stops at the first thing that is not a number and returns the ids read so far: "12, 15, x"
  // gives 12 and 15.
  for (;;) {
    while (i < list.size() && isSpace(list[i])) ++i;
    std::size_t j = i;
    bool negative = false;
    if (j < list.size() && (list[j] == '-' || list[j] == '+')) negative = list[j++] == '-';
    const std::size_t digits = j;
    std::int64_t value = 0;
    while (j < list.size() && list[j] >= '0' && list[j] <= '9') {
      value = value * 10 + (list[j++] - '0');
      // One more than the largest int32 is let through because -2147483648 has that magnitude; the
      // check after the sign rejects it when positive. Testing at each digit also keeps `value`
      // from overflowing on long digit runs.
      if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return ids;  // not an id
    }
    if (j == digits) return ids;
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return ids;
    ids.push_back(static_cast<std::int32_t>(value));
    i = j;
    if (i < list.size() && list[i] == ',') ++i;
  }
}

// The closing quote of a key that opens after `open`, skipping escaped bytes; npos when none.
std::size_t keyEnd(std::string_view section, std::size_t open) noexcept {
  // In "\"" the backslash makes the loop jump over the middle quote, so the last one is returned.
  for (std::size_t j = open + 1; j < section.size(); ++j) {
    if (section[j] == '\\') {
      ++j;
    } else if (section[j] == '"') {
      return j;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::optional<PhonemeIdScan> scanPhonemeIdMap(std::string_view config) {
  // The quoted key alone is 16 characters long, so a shorter text cannot contain it.
  if (config.size() <= 15) return std::nullopt;
  const std::size_t key = config.find(kMapKey);
  if (key == std::string_view::npos) return std::nullopt;
  const std::size_t open = config.find('{', key + kMapKey.size());
  if (open == std::string_view::npos) return std::nullopt;

  // Braces inside strings count too: the map holds no brace keys in any voice we ship.
  std::size_t end = open + 1;
  // Leaves `end` one past the matching brace, which keeps later parts of the configuration out of
  // the section. If the text ends first, the section is all that remains.
  for (int depth = 1; end < config.size() && depth > 0; ++end) {
    if (config[end] == '{') ++depth;
    if (config[end] == '}') --depth;
  }
  const std::string_view section = config.substr(open, end - open);

  PhonemeIdScan scan;
  for (std::size_t pos = 0;;) {
    const std::size_t quote = section.find('"', pos);
    if (quote == std::string_view::npos) break;
    const std::size_t close = keyEnd(section, quote);
    if (close == std::string_view::npos) break;
    const std::size_t listOpen = section.find('[', close + 1);
    if (listOpen == std::string_view::npos) break;
    const std::size_t listClose = section.find(']', listOpen + 1);
    if (listClose == std::string_view::npos) break;

    std::string symbol = unescapeKey(section.substr(quote + 1, close - quote - 1));
    std::vector<std::int32_t> ids = readIds(section.substr(listOpen + 1, listClose - listOpen - 1));
    // A key without a readable id is left out, so phonemesToIds treats it as missing. When a key
    // repeats, its last list with ids wins, for the marker ids too.
    if (!ids.empty()) {
      if (symbol == "_") scan.padId = ids.front();
      if (symbol == "^") scan.bosId = ids.front();
      if (symbol == "$") scan.eosId = ids.front();
      // Must stay after the three comparisons, since it moves both `symbol` and `ids` away.
      scan.map.insert_or_assign(std::move(symbol), std::move(ids));
    }
    pos = listClose + 1;
  }
  return scan;
}

std::optional<std::string> LoadConfigFile(const char* path) {
  return readWholeFile<std::string>(path);
}

// Maps a single precomposed or variant character to the spelling used for lookup, such as a vowel
// with a tilde to the vowel plus U+0303. The views refer to string literals, so they outlive the
// call.
std::optional<std::string_view> IpaDecompositionTable(std::string_view codePoint) {
  static const std::unordered_map<std::string_view, std::string_view> table = {
      {"ẽ", "e\u0303"}, {"ĩ", "i\u0303"}, {"ũ", "u\u0303"}, {"ã", "a\u0303"}, {"õ", "o\u0303"},
      {"ḷ", "l\u0329"}, {"ṃ", "m\u0329"}, {"ṇ", "n\u0329"}, {"ṛ", "r\u0329"}, {"ǝ", "ə"},
  };
  const auto it = table.find(codePoint);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

// The result is start, pad, then each symbol's ids followed by one pad, then end. With pad 0,
// start 1, end 2 and "a" mapped to 14, "a" gives 1 0 14 0 2; an empty text gives 1 0 2.
std::vector<std::int64_t> phonemesToIds(std::string_view ipa, const PhonemeIdMap& map, std::int32_t padId,
                                        std::int32_t bosId, std::int32_t eosId) {
  std::string decomposed;
  decomposed.reserve(ipa.size() + 8);
  for (std::size_t i = 0; i < ipa.size();) {
    const std::size_t length = codePointLength(static_cast<unsigned char>(ipa[i]));
    if (length > ipa.size() - i) break;  // cut off at the end: dropped
    const std::string_view codePoint = ipa.substr(i, length);
    const auto parts = IpaDecompositionTable(codePoint);
    decomposed += parts ? *parts : codePoint;
    i += length;
  }

  std::vector<std::int64_t> ids;
  ids.reserve(ipa.size() * 2 + 4);
  ids.push_back(bosId);
  ids.push_back(padId);
  // Runs over the decomposed text, so a base letter and its combining mark are looked up
  // separately and each is followed by its own pad.
  for (std::size_t i = 0; i < decomposed.size();) {
    const std::size_t length =
        std::min(codePointLength(static_cast<unsigned char>(decomposed[i])), decomposed.size() - i);
    const std::string_view symbol = std::string_view(decomposed).substr(i, length);
    i += length;
    if (const auto it = map.find(symbol); it != map.end()) {
      ids.insert(ids.end(), it->second.begin(), it->second.end());
      ids.push_back(padId);
    } else if (symbol != " ") {
      debugOutput("[Phonemizer] Missing phoneme: ");
      for (const char byte : symbol) {
        // Going through unsigned char keeps a byte such as C9 from being sign-extended and printed
        // as FFFFFFC9.
        std::array<char, 256> piece{};
        std::snprintf(piece.data(), piece.size(), "%02X ",
                      static_cast<unsigned>(static_cast<unsigned char>(byte)));
        debugOutput(piece.data());
      }
      debugOutput("\n");
    }
  }
  ids.push_back(eosId);
  return ids;
}

}  // namespace talvox
