/*
 * Checks the text helpers at the edges of their ranges: the two escape styles side by side, then
 * hex digits and ASCII lower case.
 */
#include "utils/text.h"

#include <gtest/gtest.h>

namespace aerohub {
namespace {

// One text through both escapers: what they share and where they part.
TEST(Escaping, JsonAndByteStringForms) {
  struct Case {
    std::string text;
    std::string json;
    std::string bytes;
  };
  // The JSON form escapes quotes, backslashes and control characters but leaves 0x7f and higher
  // bytes alone. The byte form writes those as \x and two digits, along with controls that have no
  // short form there.
  const Case cases[] = {
      {"plain text", "plain text", "plain text"},
      {R"(say "hi" \ bye)", R"(say \"hi\" \\ bye)", R"(say \"hi\" \\ bye)"},
      {"\n\r\t", R"(\n\r\t)", R"(\n\r\t)"},
      {"\b\f", R"(\b\f)", R"(\x08\x0c)"},
      {std::string("\0", 1), R"(\u0000)", R"(\0)"},
      {"\x01\x1f", R"(\u0001\u001f)", R"(\x01\x1f)"},
      {"\x7f", "\x7f", R"(\x7f)"},
      {"caf\xc3\xa9", "caf\xc3\xa9", R"(caf\xc3\xa9)"},
      {"\xff", "\xff", R"(\xff)"},
  };
  for (const auto& c : cases) {
    // Starts non-empty to show that the escaper appends and does not overwrite.
    std::string json = "[";
    appendEscaped(json, c.text, EscapeStyle::Json);
    EXPECT_EQ(json, "[" + c.json) << c.bytes;
    std::string bytes;
    appendEscaped(bytes, c.text, EscapeStyle::Bytes);
    EXPECT_EQ(bytes, c.bytes);
  }
}

TEST(TextHelpers, HexDigitsAndAsciiCase) {
  std::string hex;
  for (const unsigned char b : {0x00, 0x09, 0xab, 0xff}) appendHex(hex, b);
  appendHex(hex, 0xab, HexCase::Upper);
  EXPECT_EQ(hex, "0009abffAB");

  // The rejected characters are the direct neighbours of the three digit ranges, where an
  // off-by-one would show.
  const std::pair<char, int> digits[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},
                                         {'g', -1}, {'G', -1}, {'/', -1}, {':', -1}, {'@', -1}, {'`', -1}};
  for (const auto& [c, want] : digits) EXPECT_EQ(hexValue(c), want) << c;

  EXPECT_EQ(asciiLower("HTTP://LocalHost:3000/Ä"), "http://localhost:3000/Ä") << "only ASCII letters change";
  // These four sit just outside A-Z and a-z.
  EXPECT_EQ(asciiLower("[@`{"), "[@`{");
}

}  // namespace
}  // namespace aerohub
