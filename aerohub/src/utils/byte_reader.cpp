/*
 * Decodes fixed-width fields from a byte span through one offset that numeric and text reads
 * share, so calls must follow the field order of the record. Numbers are assembled by shifting,
 * which keeps them independent of the host's byte order.
 */
#include "utils/byte_reader.h"

#include <bit>
#include <cstring>

namespace aerohub {

std::uint64_t ByteReader::little(std::size_t width) {
  std::uint64_t v = 0;
  // Comparing the offset first keeps the subtraction from wrapping once a read has gone past the
  // end.
  if (offset_ <= bytes_.size() && bytes_.size() - offset_ >= width) {
    for (std::size_t k = 0; k < width; ++k) {
      v |= static_cast<std::uint64_t>(std::to_integer<unsigned char>(bytes_[offset_ + k])) << (8 * k);
    }
  }
  // Advances even when nothing was read, so after one field that does not fit, later reads also
  // give zeros.
  offset_ += width;
  return v;
}

double ByteReader::f64() {
  return std::bit_cast<double>(little(8));
}

float ByteReader::f32() {
  return std::bit_cast<float>(static_cast<std::uint32_t>(little(4)));
}

std::int32_t ByteReader::i32() {
  return std::bit_cast<std::int32_t>(static_cast<std::uint32_t>(little(4)));
}

std::uint32_t ByteReader::u32() {
  return static_cast<std::uint32_t>(little(4));
}

std::string ByteReader::text(std::size_t width) {
  std::string out;
  if (offset_ <= bytes_.size() && bytes_.size() - offset_ >= width) {
    const auto* begin = reinterpret_cast<const char*>(bytes_.data() + offset_);
    const auto* nul = static_cast<const char*>(std::memchr(begin, 0, width));
    const std::string_view raw(begin, nul ? static_cast<std::size_t>(nul - begin) : width);
    if (isValidUtf8(raw)) out.assign(raw);
  }
  offset_ += width;
  return out;
}

}  // namespace aerohub
