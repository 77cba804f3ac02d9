// The phoneme id map of a voice configuration, and IPA to the ids a voice model reads.
#ifndef TALVOX_VOICE_CONFIG_H
#define TALVOX_VOICE_CONFIG_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace talvox {

struct StringViewHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// Phoneme symbol (one UTF-8 code point in practice) to its model ids.
using PhonemeIdMap =
    std::unordered_map<std::string, std::vector<std::int32_t>, StringViewHash, std::equal_to<>>;

struct PhonemeIdScan {
  PhonemeIdMap map;
  // Set when the map holds "_", "^" or "$": the pad, start and end ids.
  std::optional<std::int32_t> padId, bosId, eosId;
};

// Takes "phoneme_id_map" out of a configuration text with the library's own scanner (not a JSON
// parser: it reads what voice configurations hold and tolerates the rest). nullopt when the text is
// 15 bytes or shorter, or has no "phoneme_id_map" key followed by "{"; otherwise the entries found,
// possibly none. Throws std::invalid_argument for a "\u" escape without a hexadecimal digit.
std::optional<PhonemeIdScan> scanPhonemeIdMap(std::string_view config);

// Reads a whole configuration file; nullopt when it cannot be opened.
std::optional<std::string> LoadConfigFile(const char* path);

// Splits precomposed letters that voice maps only know in decomposed form ("ã" to "a" and U+0303).
// nullopt for every other code point. Built on first use, safe when threads arrive together.
std::optional<std::string_view> IpaDecompositionTable(std::string_view codePoint);

// The ids for one phrase: start, pad, then each known symbol's ids followed by pad, then end.
// Symbols without ids are logged as "[Phonemizer] Missing phoneme: ..." and skipped (a space too,
// but silently).
std::vector<std::int64_t> phonemesToIds(std::string_view ipa, const PhonemeIdMap& map, std::int32_t padId,
                                        std::int32_t bosId, std::int32_t eosId);

// Length of the UTF-8 sequence that `lead` starts, judged by that byte alone (1 for stray bytes).
constexpr std::size_t codePointLength(unsigned char lead) noexcept {
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xC0 && lead <= 0xDF) return 2;
  return 1;
}

}  // namespace talvox

#endif  // TALVOX_VOICE_CONFIG_H
