#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace aerohub::testing {

// Packs fields little-endian, the way the simulator sends a record.
class ByteBuilder {
 public:
  ByteBuilder& f64(double v) { return put(&v, 8); }
  ByteBuilder& f32(float v) { return put(&v, 4); }
  ByteBuilder& i32(std::int32_t v) { return put(&v, 4); }
  ByteBuilder& u32(std::uint32_t v) { return put(&v, 4); }
  // `text` as stored in a field of `width` bytes: cut to the width, NUL-padded when shorter.
  ByteBuilder& text(std::string_view text, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
      bytes_.push_back(i < text.size() ? static_cast<std::byte>(text[i]) : std::byte{0});
    }
    return *this;
  }

  [[nodiscard]] std::span<const std::byte> span() const { return bytes_; }
  [[nodiscard]] std::size_t size() const { return bytes_.size(); }

 private:
  ByteBuilder& put(const void* v, std::size_t n) {
    static_assert(std::endian::native == std::endian::little);
    const auto* p = static_cast<const std::byte*>(v);
    bytes_.insert(bytes_.end(), p, p + n);
    return *this;
  }
  std::vector<std::byte> bytes_;
};

}  // namespace aerohub::testing
