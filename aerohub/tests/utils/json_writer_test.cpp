/*
 * Pins the exact text of the number formatters and of JsonWriter, whose calls chain and place the
 * commas themselves. Numbers must be short, read back to the same value and still look like
 * floating point.
 */
#include "utils/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace aerohub {
namespace {

TEST(JsonNumbers, ShortestRoundTripForms) {
  // Whole values keep a ".0". The plain form ends between 1e15 and 1e16 at the top and between
  // 0.00001 and 0.000001 at the bottom; beyond that an exponent is used.
  const std::pair<double, const char*> cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {-2.0, "-2.0"},
      {0.1, "0.1"},
      {1.5, "1.5"},
      {100.0, "100.0"},
      {123456.789, "123456.789"},
      {1e16, "1e16"},
      {1e15, "1000000000000000.0"},
      {1.5e17, "1.5e17"},
      {0.0001, "0.0001"},
      {0.00001, "0.00001"},
      {0.000001, "1e-6"},
      {1.25e-7, "1.25e-7"},
      {47.4502, "47.4502"},
      {-122.3088, "-122.3088"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
  };
  for (const auto& [v, want] : cases) EXPECT_EQ(formatDouble(v), want) << v;
  // The digits are the shortest for a float; widened to double first, the value would print as
  // 0.10000000149011612.
  EXPECT_EQ(formatFloat(0.1F), "0.1");
  EXPECT_EQ(formatFloat(3.0F), "3.0");
}

TEST(JsonNumbers, NonFiniteIsNull) {
  EXPECT_EQ(formatDouble(std::numeric_limits<double>::quiet_NaN()), "null");
  EXPECT_EQ(formatDouble(std::numeric_limits<double>::infinity()), "null");
  EXPECT_EQ(formatFloat(-std::numeric_limits<float>::infinity()), "null");
}

TEST(JsonNumbers, EveryFormReadsBack) {
  // The factor 3.7 gives about fifty values with long fractions, on both sides of the exponent
  // limits.
  for (double v = 1e-9; v < 1e20; v *= 3.7) {
    const auto text = formatDouble(v);
    EXPECT_EQ(std::stod(text), v) << text;
  }
}

TEST(JsonWriter, KeepsKeyOrderAndNesting) {
  JsonWriter w;
  w.beginObject().field("response", "X").field("b", std::int64_t{-3}).key("list").beginArray();
  w.value(1.0).value(true).null().beginObject().endObject().endArray();
  w.field("z", 2U).key("raw").raw(R"({"a":1})").endObject();
  EXPECT_EQ(w.str(), R"({"response":"X","b":-3,"list":[1.0,true,null,{}],"z":2,"raw":{"a":1}})");
}

TEST(JsonWriter, EscapesOnlyWhatJsonNeeds) {
  JsonWriter w;
  // The length counts bytes: nine ASCII characters and two for the é.
  w.value(std::string_view("a\"b\\c\n\t\x01/é", 11));
  EXPECT_EQ(w.str(), "\"a\\\"b\\\\c\\n\\t\\u0001/é\"");
}

}  // namespace
}  // namespace aerohub
