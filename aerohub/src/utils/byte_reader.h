#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The record modules check and cut their texts with these.
#include "utils/utf8.h"

namespace aerohub {

// Reads packed little-endian fields one after another. The caller checks the total size first;
// reading past the end is a programming error and yields zeros rather than touching memory.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::byte> bytes) : bytes_(bytes) {}

  double f64();
  float f32();
  std::int32_t i32();
  std::uint32_t u32();
  // A NUL-terminated text in a field of `width` bytes: the bytes before the first NUL (all of them
  // without one), or the empty text when those are not valid UTF-8.
  std::string text(std::size_t width);

  [[nodiscard]] std::size_t offset() const { return offset_; }

 private:
  std::uint64_t little(std::size_t width);

  std::span<const std::byte> bytes_;
  std::size_t offset_ = 0;
};

}  // namespace aerohub
