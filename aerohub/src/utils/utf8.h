#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// UTF-8 for every text that crosses a boundary: the bridge's records and relay, and the demo's
// pictures. Well-formed means no overlong forms, no surrogates and nothing above U+10FFFF.
namespace aerohub {

struct Utf8Sequence {
  char32_t codePoint;
  std::size_t length;
};

// The well-formed sequence that starts at text[at], or nothing.
std::optional<Utf8Sequence> utf8SequenceAt(std::string_view text, std::size_t at);

bool isValidUtf8(std::string_view text);

// Appends the encoding of `codePoint`; surrogates and values past U+10FFFF become U+FFFD.
void appendUtf8(std::string& out, char32_t codePoint);

// The text with each byte that does not start a well-formed sequence replaced by U+FFFD.
std::string toValidUtf8(std::string_view text);

// ISO-8859-1 bytes as UTF-8.
std::string latin1ToUtf8(std::string_view text);

// Number of code points in well-formed UTF-8.
std::size_t utf8Length(std::string_view text);

// The first `count` code points of well-formed UTF-8.
std::string_view utf8Prefix(std::string_view text, std::size_t count);

}  // namespace aerohub
