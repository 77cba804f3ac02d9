/*
 * An open-addressing hash table that finds words inside a byte buffer it does not own. A caller
 * first names the buffer with reset, then passes entry offsets to insert, which makes room, hashes
 * a batch and places each one; find probes from the same hash. Slots hold only a tag and an
 * offset, and words are decoded from the bytes whenever they are compared, so the buffer must stay
 * in place and unchanged. Compound words are resolved by repeated calls to find.
 */
#include "lexicon.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace talvox {
namespace {

// NOLINTNEXTLINE(modernize-use-using): only a typedef takes __extension__, which -Wpedantic needs here
__extension__ typedef unsigned __int128 Uint128;

// Takes at most 8 bytes; missing ones stay zero. The length test avoids a memcpy from the null
// pointer an empty view may hold.
std::uint64_t load(const char* p, std::size_t n) noexcept {
  std::uint64_t v = 0;
  if (n != 0) std::memcpy(&v, p, n);
  return v;
}

// Folding the high half of the product into the low half lets the upper input bits reach the low
// bits, which choose the bucket.
std::uint64_t mix(std::uint64_t a, std::uint64_t b) noexcept {
  const Uint128 product = static_cast<Uint128>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

// Lengths are put together byte by byte, so entries need no alignment.
std::uint32_t readLength(const std::uint8_t* p, Lexicon::Layout layout) noexcept {
  if (layout == Lexicon::Layout::kBinary) return static_cast<std::uint32_t>(p[0] | (p[1] << 8));
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

// Words are short (a dozen bytes on average), so a multiply-fold per 8 bytes beats byte-wise hashes.
std::uint64_t hashWord(std::string_view word) noexcept {
  constexpr std::uint64_t k0 = 0xa0761d6478bd642fULL;
  constexpr std::uint64_t k1 = 0xe7037ed1a0b428dbULL;
  const char* p = word.data();
  std::size_t n = word.size();
  std::uint64_t h = k0 ^ n;
  while (n > 8) {
    h = mix(h ^ load(p, 8), k1);
    p += 8;
    n -= 8;
  }
  return mix(h ^ load(p, n), k1 ^ k0);
}

void Lexicon::reset(std::span<const std::uint8_t> bytes, Layout layout) {
  bytes_ = bytes;
  layout_ = layout;
  slots_.clear();
  size_ = 0;
}

void Lexicon::reserve(std::size_t count) {
  // At most 7/8 full, so a probe for a missing word ends soon.
  const std::size_t wanted = std::bit_ceil(count + count / 7 + 1);
  // The size is a power of two so that hash & mask can pick a slot, and one is always left free to
  // end a probe. For 100 entries, 100 + 14 + 1 = 115 gives 128 slots.
  if (wanted > slots_.size()) growTo(std::max<std::size_t>(wanted, 16));
}

// The offset must mark the start of a complete entry, as the lengths are followed without a bounds
// check. In the binary layout, "cat" at offset 4 has its length at 4, its letters at 6, the IPA
// length at 9 and the IPA at 11.
Lexicon::Entry Lexicon::entryAt(std::uint32_t offset) const noexcept {
  const std::size_t width = layout_ == Layout::kBinary ? 2 : 4;
  const std::uint8_t* p = bytes_.data() + offset;
  const std::uint32_t wordLength = readLength(p, layout_);
  const std::uint8_t* word = p + width;
  const std::uint32_t ipaLength = readLength(word + wordLength, layout_);
  const std::uint8_t* ipa = word + wordLength + width;
  return {{reinterpret_cast<const char*>(word), wordLength}, {reinterpret_cast<const char*>(ipa), ipaLength}};
}

void Lexicon::growTo(std::size_t capacity) {
  std::vector<Slot> old(capacity, Slot{0, 0});
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.entry == 0) continue;
    // A slot keeps only the high half of the hash, so the bucket bits have to be computed again
    // from the word.
    const std::uint64_t h = hashWord(entryAt(slot.entry - 1).word);
    std::size_t i = h & mask;
    while (slots_[i].entry != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

void Lexicon::insert(std::span<const std::uint32_t> offsets) {
  constexpr std::size_t kBatch = 32;
  while (!offsets.empty()) {
    const std::size_t n = std::min(offsets.size(), kBatch);
    // Growth must come before the mask is taken and the slots are prefetched, as it moves them.
    // Repeated words are counted as new here, so the table may grow a little early.
    reserve(size_ + n);
    const std::size_t mask = slots_.size() - 1;
    std::array<std::string_view, kBatch> words;
    std::array<std::uint64_t, kBatch> hashes{};
    for (std::size_t i = 0; i < n; ++i) {
      words[i] = entryAt(offsets[i]).word;
      hashes[i] = hashWord(words[i]);
      __builtin_prefetch(&slots_[hashes[i] & mask]);
    }
    for (std::size_t i = 0; i < n; ++i) place(offsets[i], words[i], hashes[i]);
    offsets = offsets.subspan(n);
  }
}

void Lexicon::place(std::uint32_t offset, std::string_view word, std::uint64_t hash) {
  const auto tag = static_cast<std::uint32_t>(hash >> 32);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.entry == 0) {
      slot = {tag, offset + 1};
      ++size_;
      return;
    }
    if (slot.tag == tag && entryAt(slot.entry - 1).word == word) {
      // A repeated word keeps its slot and leaves size_ alone.
      slot.entry = offset + 1;
      return;
    }
  }
}

std::optional<std::string_view> Lexicon::find(std::string_view word) const noexcept {
  // Without this, a table that has no slots yet would be indexed through a wrapped mask.
  if (size_ == 0) return std::nullopt;
  const std::uint64_t h = hashWord(word);
  const auto tag = static_cast<std::uint32_t>(h >> 32);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    // Entries are never removed one by one, so the first free slot proves the word absent.
    if (slot.entry == 0) return std::nullopt;
    if (slot.tag != tag) continue;
    const Entry entry = entryAt(slot.entry - 1);
    if (entry.word == word) return entry.ipa;
  }
}

std::optional<std::string> Lexicon::findCompound(std::string_view word) const {
  // A plural's possessive ("users'") reads as the plural.
  if (word.size() > 1 && word.back() == '\'') {
    if (const auto plural = find(word.substr(0, word.size() - 1))) return std::string(*plural);
  }
  if (word.find('-') != std::string_view::npos) {
    std::string out;
    for (std::size_t start = 0; start <= word.size();) {
      const std::size_t end = std::min(word.find('-', start), word.size());
      // Empty parts, as in "a--b", are skipped, but one unknown part rejects the whole word.
      if (end > start) {
        const auto part = find(word.substr(start, end - start));
        if (!part) return std::nullopt;
        out += *part;
      }
      start = end + 1;
    }
    if (out.empty()) return std::nullopt;
    return out;
  }
  constexpr std::size_t kShortest = 3;
  // Both parts keep at least three bytes: "frontcover" is cut at 7 down to 3 and matches at 5. A
  // word shorter than six bytes never enters the loop.
  for (std::size_t cut = word.size() >= kShortest ? word.size() - kShortest : 0; cut >= kShortest; --cut) {
    const auto first = find(word.substr(0, cut));
    if (!first) continue;
    if (const auto second = find(word.substr(cut))) {
      // Run together, the word keeps the first part's stress only.
      std::string out(*first);
      constexpr std::string_view kPrimary = "ˈ";
      for (std::string_view rest = *second; !rest.empty();) {
        if (rest.starts_with(kPrimary)) {
          rest.remove_prefix(kPrimary.size());
        } else {
          out += rest.front();
          rest.remove_prefix(1);
        }
      }
      return out;
    }
  }
  return std::nullopt;
}

}  // namespace talvox
