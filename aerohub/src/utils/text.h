#pragma once

// Small text helpers the bridge's codecs share: ASCII case, hexadecimal digits, escaping.

#include <string>
#include <string_view>

namespace aerohub {

// ASCII letters lowered; every other byte as it is (header names, origins, charsets).
inline std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

enum class HexCase { Lower, Upper };

// Appends the two hexadecimal digits of `byte`.
inline void appendHex(std::string& out, unsigned char byte, HexCase hexCase = HexCase::Lower) {
  constexpr std::string_view kLower = "0123456789abcdef";
  constexpr std::string_view kUpper = "0123456789ABCDEF";
  const std::string_view digits = hexCase == HexCase::Lower ? kLower : kUpper;
  out.push_back(digits[byte >> 4U]);
  out.push_back(digits[byte & 0xFU]);
}

// The value of one hexadecimal digit of either case, or -1.
inline int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

enum class EscapeStyle {
  // A JSON string's content: \b and \f by name, other control characters as \u00XX, the rest as is.
  Json,
  // A byte string's debug form: \0 by name, every other byte outside printable ASCII as \xXX.
  Bytes,
};

// Appends `text` with quotes, backslashes and what `style` cannot carry escaped; no surrounding quotes.
inline void appendEscaped(std::string& out, std::string_view text, EscapeStyle style) {
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      default:
        break;
    }
    if (style == EscapeStyle::Json) {
      if (c == '\b') {
        out += "\\b";
      } else if (c == '\f') {
        out += "\\f";
      } else if (c < 0x20) {
        out += "\\u00";
        appendHex(out, c);
      } else {
        out.push_back(ch);
      }
    } else if (c == 0) {
      out += "\\0";
    } else if (c >= 0x20 && c < 0x7F) {
      out.push_back(ch);
    } else {
      out += "\\x";
      appendHex(out, c);
    }
  }
}

}  // namespace aerohub
