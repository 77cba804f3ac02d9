/*
 * Decodes, checks, repairs and builds UTF-8 text. utf8SequenceAt() is the strict decoder that both
 * validation and repair step through, advancing by the length it reports. Counting and cutting
 * look only at which bytes begin a character, so they expect text that is already valid.
 */
#include "utils/utf8.h"

namespace aerohub {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool continuation(unsigned char byte) {
  return (byte & 0xC0U) == 0x80U;
}

}  // namespace

std::optional<Utf8Sequence> utf8SequenceAt(std::string_view text, std::size_t at) {
  if (at >= text.size()) return std::nullopt;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return Utf8Sequence{lead, 1};
  std::size_t length = 0;
  char32_t cp = 0;
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII; this is why
  // the overlong check below needs no two-byte case.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1FU;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0FU;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07U;
  } else {
    return std::nullopt;
  }
  if (text.size() - at < length) return std::nullopt;
  for (std::size_t k = 1; k < length; ++k) {
    if (!continuation(byte(k))) return std::nullopt;
    // Each continuation byte adds six bits: E2 82 AC starts with 2, becomes 0x82 and ends as
    // 0x20AC, the euro sign.
    cp = (cp << 6U) | (byte(k) & 0x3FU);
  }
  const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
  if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return std::nullopt;
  return Utf8Sequence{cp, length};
}

bool isValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto seq = utf8SequenceAt(text, i);
    if (!seq) return false;
    i += seq->length;
  }
  return true;
}

void appendUtf8(std::string& out, char32_t cp) {
  // Surrogates and values beyond Unicode's range have no valid encoding, so the replacement
  // character is written instead.
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0U | (cp >> 6U)));
    out.push_back(static_cast<char>(0x80U | (cp & 0x3FU)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0U | (cp >> 12U)));
    out.push_back(static_cast<char>(0x80U | ((cp >> 6U) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | (cp & 0x3FU)));
  } else {
    out.push_back(static_cast<char>(0xF0U | (cp >> 18U)));
    out.push_back(static_cast<char>(0x80U | ((cp >> 12U) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | ((cp >> 6U) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | (cp & 0x3FU)));
  }
}

std::string toValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (const auto seq = utf8SequenceAt(text, i)) {
      out.append(text.substr(i, seq->length));
      i += seq->length;
    } else {
      appendUtf8(out, kReplacement);
      // Skipping a single byte lets decoding resume at the next possible start: E2 82 followed by
      // "A" gives two replacement characters and keeps the "A".
      ++i;
    }
  }
  return out;
}

std::string latin1ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Latin-1 byte values equal their code points, so E9 becomes C3 A9. Without the unsigned cast, a
  // negative char would turn into a huge code point.
  for (char c : text) appendUtf8(out, static_cast<unsigned char>(c));
  return out;
}

std::size_t utf8Length(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) {
    if (!continuation(static_cast<unsigned char>(c))) ++n;
  }
  return n;
}

std::string_view utf8Prefix(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!continuation(static_cast<unsigned char>(text[i]))) {
      // Cuts only where the next character begins, so the last one kept retains all its
      // continuation bytes.
      if (seen == count) return text.substr(0, i);
      ++seen;
    }
  }
  return text;
}

}  // namespace aerohub
