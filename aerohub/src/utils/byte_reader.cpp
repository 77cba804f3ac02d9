#include "utils/byte_reader.h"

#include <bit>
#include <cstring>

namespace aerohub {
namespace {

// Length of the sequence a lead byte starts, or 0 for a byte that cannot start one.
int sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const int len = sequenceLength(lead);
    if (len == 0 || bytes.size() - i < static_cast<std::size_t>(len)) return false;
    for (int k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80) return false;
    }
    if (len >= 3) {
      const auto second = static_cast<unsigned char>(bytes[i + 1]);
      // Second-byte ranges rule out overlong forms, surrogates and code points past U+10FFFF.
      if (lead == 0xE0 && second < 0xA0) return false;
      if (lead == 0xED && second > 0x9F) return false;
      if (lead == 0xF0 && second < 0x90) return false;
      if (lead == 0xF4 && second > 0x8F) return false;
    }
    i += static_cast<std::size_t>(len);
  }
  return true;
}

std::size_t utf8Length(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

std::string_view utf8Prefix(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (seen == count) return text.substr(0, i);
      ++seen;
    }
  }
  return text;
}

std::uint64_t ByteReader::little(std::size_t width) {
  std::uint64_t v = 0;
  if (offset_ <= bytes_.size() && bytes_.size() - offset_ >= width) {
    for (std::size_t k = 0; k < width; ++k) {
      v |= static_cast<std::uint64_t>(std::to_integer<unsigned char>(bytes_[offset_ + k])) << (8 * k);
    }
  }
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
