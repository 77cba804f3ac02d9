#include "lexicon_formats.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

#include "file_read.h"

namespace talvox {
namespace {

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

bool loadLexiconBinary(Lexicon& lexicon, const std::uint8_t* data, std::size_t size) {
  // Entries are addressed by 32-bit offsets; no real lexicon comes near 4 GB.
  if (data == nullptr || size < 4 || size > std::numeric_limits<std::uint32_t>::max()) return false;
  const std::uint32_t count =
      data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
  lexicon.reset({data, size}, Lexicon::Layout::kBinary);
  // The declared count is reserved at once (one rehash), but never beyond what the bytes can hold:
  // a hostile count must not allocate gigabytes.
  lexicon.reserve(std::min<std::size_t>(count, (size - 4) / 4));

  // Entries go into the table in batches; those read before a failure stay loaded.
  std::array<std::uint32_t, 256> batch{};
  std::size_t pending = 0;
  const auto flush = [&] {
    lexicon.insert(std::span(batch.data(), pending));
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

bool loadLexiconFile(Lexicon& lexicon, std::vector<std::uint8_t>& storage, const char* path) {
  auto bytes = readWholeFile<std::vector<std::uint8_t>>(path);
  if (!bytes) return false;
  if (!bytes->empty() && (*bytes)[0] == '{') return loadLexiconText(lexicon, storage, std::move(*bytes));
  storage = std::move(*bytes);
  return loadLexiconBinary(lexicon, storage.data(), storage.size());
}

// The text form is rewritten once into length-prefixed entries, so both forms share one table.
bool loadLexiconText(Lexicon& lexicon, std::vector<std::uint8_t>& storage, std::vector<std::uint8_t> bytes) {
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
  storage = std::move(entries);
  lexicon.reset(storage, Lexicon::Layout::kWide);
  lexicon.reserve(offsets.size());
  lexicon.insert(offsets);
  return lexicon.size() != 0;
}

}  // namespace talvox
