// Word to pronunciation table, read in place from the lexicon's bytes.
//
// A built-in lexicon holds some 643,000 entries; copying each into its own strings would cost more
// time and memory than everything else in the library. The table keeps only an 8-byte slot per
// bucket (a hash tag and the offset of the entry in the bytes), so keys and pronunciations stay views
// into the resource, or into the one buffer the owner keeps for a lexicon read from a file.
#ifndef TALVOX_LEXICON_H
#define TALVOX_LEXICON_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace talvox {

class Lexicon {
 public:
  enum class Layout {
    kBinary,  // u16 word length, word, u16 IPA length, IPA: the lexicon file format
    kWide,    // the same with u32 lengths, for entries built from the text format
  };

  // Drops every entry and refers to `bytes` from now on; they must outlive the table.
  void reset(std::span<const std::uint8_t> bytes, Layout layout);
  // Room for `count` entries without rehashing.
  void reserve(std::size_t count);
  // Adds the entries that start at these offsets in the bytes, in order; a word seen again takes the
  // newer entry. Hashing a batch first lets the table's cache misses overlap.
  void insert(std::span<const std::uint32_t> offsets);
  [[nodiscard]] std::optional<std::string_view> find(std::string_view word) const noexcept;
  // A word the table lacks that is made of words it holds: a plural's possessive ("users'"), its parts joined
  // by hyphens
  // ("royalty-free"), or two parts of three letters or more run together ("frontcover", the longest
  // first part first, which keeps its stress alone). Their readings, run together; nullopt when it
  // is no such word.
  [[nodiscard]] std::optional<std::string> findCompound(std::string_view word) const;

  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  // Bytes held by the table itself (the slots), not by the entries it refers to.
  [[nodiscard]] std::size_t tableBytes() const noexcept { return slots_.size() * sizeof(Slot); }

 private:
  struct Slot {
    std::uint32_t tag;    // high half of the word's hash
    std::uint32_t entry;  // offset of the entry + 1; 0 marks a free slot
  };
  struct Entry {
    std::string_view word;
    std::string_view ipa;
  };

  [[nodiscard]] Entry entryAt(std::uint32_t offset) const noexcept;
  void growTo(std::size_t capacity);
  void place(std::uint32_t offset, std::string_view word, std::uint64_t hash);

  std::span<const std::uint8_t> bytes_;
  Layout layout_ = Layout::kBinary;
  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

// The hash of the table, shared with the tools that check its distribution.
std::uint64_t hashWord(std::string_view word) noexcept;

}  // namespace talvox

#endif  // TALVOX_LEXICON_H
