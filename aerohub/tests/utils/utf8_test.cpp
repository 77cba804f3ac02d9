// UTF-8 checks and encoding shared by the bridge and the demo.
#include "utils/utf8.h"

#include <gtest/gtest.h>

namespace aerohub {
namespace {

TEST(Utf8, WellFormedSequencesOnly) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ascii", true},
      {"\xC3\xA9", true},           // é
      {"\xE2\x82\xAC", true},       // €
      {"\xF0\x9F\x9B\xAB", true},   // U+1F6EB
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF, the last code point
      {"\xEF\xBF\xBF", true},       // U+FFFF is a code point like any other here
      {"\xFF", false},              // never a lead byte
      {"\x80", false},              // a continuation byte alone
      {"\xC0\xAF", false},          // overlong "/"
      {"\xE0\x80\xAF", false},      // overlong "/" in three bytes
      {"\xF0\x80\x80\xAF", false},  // and in four
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xE2\x82", false},          // cut short
      {"ok\xC3", false},            // cut short at the end
      {std::string("nul\0inside", 10), true},
  };
  for (const auto& c : cases) EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

TEST(Utf8, EncodingReadsBackAtEveryLengthBoundary) {
  for (char32_t cp : {0x00U, 0x7FU, 0x80U, 0x7FFU, 0x800U, 0xD7FFU, 0xE000U, 0xFFFFU, 0x10000U, 0x10FFFFU}) {
    std::string encoded;
    appendUtf8(encoded, cp);
    const auto back = utf8SequenceAt(encoded, 0);
    ASSERT_TRUE(back.has_value()) << std::hex << static_cast<unsigned>(cp);
    EXPECT_EQ(back->codePoint, cp);
    EXPECT_EQ(back->length, encoded.size());
  }
  for (char32_t notText : {0xD800U, 0xDFFFU, 0x110000U}) {
    std::string encoded;
    appendUtf8(encoded, notText);
    EXPECT_EQ(encoded, "\xEF\xBF\xBD");
  }
}

TEST(Utf8, RepairAndLatin1) {
  EXPECT_EQ(toValidUtf8("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(toValidUtf8("bad \xFF end"), "bad \xEF\xBF\xBD end");
  // One replacement per byte that starts no well-formed sequence.
  EXPECT_EQ(toValidUtf8("\xE2\x82!"), "\xEF\xBF\xBD\xEF\xBF\xBD!");
  EXPECT_EQ(toValidUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(latin1ToUtf8("caf\xE9 \xFF"), "caf\xC3\xA9 \xC3\xBF");
}

TEST(Utf8, LengthAndPrefixCountCodePoints) {
  const std::string text = "E\xC3\xA9\xE2\x82\xAC\xF0\x9F\x9B\xAB";
  EXPECT_EQ(utf8Length(text), 4U);
  EXPECT_EQ(utf8Prefix(text, 2), "E\xC3\xA9");
  EXPECT_EQ(utf8Prefix(text, 3), "E\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(utf8Prefix(text, 9), text);
}

}  // namespace
}  // namespace aerohub
