// The own-aircraft record: conversion from data blocks and its JSON message.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

#include "sim_types/airplane_data.h"
#include "support/byte_builder.h"

namespace aerohub {
namespace {

using testing::ByteBuilder;
using OrderedJson = nlohmann::ordered_json;
using namespace std::string_literals;

// JSON has no NaN, so a field holding this value is expected as null in the message.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The 32-bit limits, at which the hour saturates when the seconds are too large for it.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Raw own-aircraft block that a test can alter member by member before calling bytes(). It holds
// 21 doubles, four 32-bit integers and two 256-byte texts with no padding between them: 168 + 16 +
// 512 = 696 bytes.
struct OwnBlock {
  // The order is that of the record's fields. Index 2 is the altitude, and index 20 the zulu time
  // in seconds, from which the hour and the minute are both derived.
  double values[21] = {47.0,  -122.3088, kNaN, 1234.5, 271.25, 255.5, 121.9, 127.25, 1200.0, 145.2,  150.1,
                       35000, 450,       250,  110,    120,    150,   2200,  35.8,   1.0,    45296.0};
  std::int32_t ints[4] = {5, 2, 1, 0};  // day of week, camera, on ground, heavy
  std::string atcType = "Corvane";
  std::string atcModel = "CJ320";

  [[nodiscard]] ByteBuilder bytes() const {
    ByteBuilder b;
    for (double v : values) b.f64(v);
    for (std::int32_t v : ints) b.i32(v);
    b.text(atcType, 256).text(atcModel, 256);
    return b;
  }
};

// The object refers to the builder's bytes, so the builder must outlive the conversion. Passing
// block.bytes() inline works because the temporary lives until the end of the full expression, and
// the conversion is part of it.
notification::Object objectOf(std::string_view name, const ByteBuilder& b) {
  return {name, b.span(), std::nullopt};
}

// ordered_json keeps its keys in the order they were added, so comparing this list checks the
// order of the fields as well as their names.
std::vector<std::string> keysOf(const OrderedJson& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

// Nearly every value in the block is distinct, so two swapped fields would show up as a wrong
// number instead of passing unnoticed.
TEST(AirplaneData, DecodesTheBlockInDefinitionOrder) {
  const OwnBlock raw;
  const auto bytes = raw.bytes();
  ASSERT_EQ(bytes.size(), 696U);
  auto data = toAirplaneData(objectOf("AirplaneData", bytes));
  ASSERT_TRUE(data) << data.error().toString();
  const AirplaneData& d = data.value();
  EXPECT_EQ(d.latitude, 47.0);
  EXPECT_EQ(d.longitude, -122.3088);
  EXPECT_TRUE(std::isnan(d.altitude));
  EXPECT_EQ(d.pressure_altitude, 1234.5);
  EXPECT_EQ(d.heading_true, 271.25);
  EXPECT_EQ(d.heading_magnetic, 255.5);
  EXPECT_EQ(d.com1_frequency, 121.9);
  EXPECT_EQ(d.com2_frequency, 127.25);
  EXPECT_EQ(d.transponder1_code, 1200.0);
  EXPECT_EQ(d.airspeed_knots, 145.2);
  EXPECT_EQ(d.ground_velocity, 150.1);
  EXPECT_EQ(d.design_cruise_altitude, 35000.0);
  EXPECT_EQ(d.design_cruise_speed, 450.0);
  EXPECT_EQ(d.design_climb_speed, 250.0);
  EXPECT_EQ(d.design_vs0_speed, 110.0);
  EXPECT_EQ(d.design_vs1_speed, 120.0);
  EXPECT_EQ(d.design_takeoff_speed, 150.0);
  EXPECT_EQ(d.design_descent_rate, 2200.0);
  EXPECT_EQ(d.design_wing_span, 35.8);
  EXPECT_EQ(d.time_of_day, 1.0);
  // Both come from 45296 seconds: 45296 / 3600 is 12.58, cut to 12; the remainder 2096 / 60 is
  // 34.93, cut to 34.
  EXPECT_EQ(d.zulu_hour, 12);
  EXPECT_EQ(d.zulu_minute, 34);
  EXPECT_EQ(d.zulu_day_of_week, 5);
  EXPECT_EQ(d.camera_state, 2);
  EXPECT_TRUE(d.sim_on_ground);
  EXPECT_FALSE(d.atc_heavy);
  EXPECT_EQ(d.atc_type, "Corvane");
  EXPECT_EQ(d.atc_model, "CJ320");
}

TEST(AirplaneData, FlagsAreTrueForAnyNonzeroValue) {
  // The values -1 and kMax catch a conversion that would compare with 1 or test for a positive
  // number.
  const std::pair<std::int32_t, bool> cases[] = {{0, false}, {1, true}, {-1, true}, {kMax, true}};
  for (const auto& [raw, flag] : cases) {
    OwnBlock block;
    block.ints[2] = raw;
    block.ints[3] = raw;
    auto d = toAirplaneData(objectOf("AirplaneData", block.bytes())).value();
    EXPECT_EQ(d.sim_on_ground, flag) << raw;
    EXPECT_EQ(d.atc_heavy, flag) << raw;
  }
}

// The hour is the seconds divided by 3600, cut and clamped to 32 bits; the minute is the remainder
// of that division by 3600, divided by 60 and cut. They are checked directly first and then once
// through a whole block.
TEST(AirplaneData, ZuluTimeTruncatesTowardZeroAndSaturates) {
  struct Case {
    double seconds;
    std::int32_t hour;
    std::int32_t minute;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // For -3661 the hour is -1.02, cut to -1, and the remainder -61 gives minute -1. NaN yields zero
  // for both, and an infinity has no remainder, so its minute is zero while its hour saturates. In
  // the last two cases the hour is half a unit beyond the 32-bit limit, so cutting it lands
  // exactly on the limit and the minute is still 30 or -30.
  const Case cases[] = {
      {45296.0, 12, 34},
      {0.0, 0, 0},
      {86399.99, 23, 59},
      {3599.0, 0, 59},
      {-3661.0, -1, -1},  // remainder keeps the dividend's sign, both truncate toward zero
      {-59.0, 0, 0},
      {kNaN, 0, 0},
      {inf, kMax, 0},
      {-inf, kMin, 0},
      {1e20, kMax, static_cast<std::int32_t>(std::fmod(1e20, 3600.0) / 60.0)},
      {-1e20, kMin, static_cast<std::int32_t>(std::fmod(-1e20, 3600.0) / 60.0)},
      {2147483647.0 * 3600.0 + 1800.0, kMax, 30},
      {-2147483648.0 * 3600.0 - 1800.0, kMin, -30},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zuluHour(c.seconds), c.hour) << c.seconds;
    EXPECT_EQ(zuluMinute(c.seconds), c.minute) << c.seconds;
  }
  OwnBlock block;
  // Replaces the zulu seconds, so the negative time passes through the same path as a received
  // block.
  block.values[20] = -3661.0;
  auto d = toAirplaneData(objectOf("AirplaneData", block.bytes())).value();
  EXPECT_EQ(d.zulu_hour, -1);
  EXPECT_EQ(d.zulu_minute, -1);
}

TEST(AirplaneData, TextsUpToTheFieldWidthAndInvalidUtf8) {
  struct Case {
    std::string raw;
    std::string decoded;
  };
  // Text ends at the first NUL or at the field width, and bytes that are not valid UTF-8 give an
  // empty text instead of a partial one. The s suffix matters for the Cessna case: without it the
  // string would stop at the NUL and the junk behind it would never reach the field.
  const Case cases[] = {
      {std::string(255, 'A'), std::string(255, 'A')},
      {std::string(256, 'B'), std::string(256, 'B')},  // no NUL: the whole field
      {"Cessna\0junk"s, "Cessna"},
      {"\xff\xfe broken", ""},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"\xc3", ""},  // cut in the middle of a character
  };
  for (const auto& c : cases) {
    OwnBlock block;
    block.atcType = c.raw;
    block.atcModel = c.raw;
    auto d = toAirplaneData(objectOf("AirplaneData", block.bytes())).value();
    EXPECT_EQ(d.atc_type, c.decoded);
    EXPECT_EQ(d.atc_model, c.decoded);
    // The JSON parser throws on invalid UTF-8, so this also shows that the decoded text can be
    // carried in a message.
    const auto message = OrderedJson::parse(ownselfDataMessage(d));
    EXPECT_EQ(message["payload"]["atc_type"], c.decoded);
  }
}

TEST(AirplaneData, ConversionChecksTheRecordNameAndSize) {
  const auto bytes = OwnBlock().bytes();
  // These bytes are a complete own-aircraft block, so the name alone decides the result.
  auto mismatch = toAirplaneData(objectOf("AiCraftData", bytes));
  ASSERT_FALSE(mismatch);
  EXPECT_EQ(mismatch.error(),
            SimConnectError::objectMismatch("AiCraftData", std::string(AirplaneData::kQualifiedName)));
  // Any suffix of the qualified name is the same record.
  EXPECT_TRUE(toAirplaneData(objectOf("airplane_data::AirplaneData", bytes)));
  // The front part of the record name is not a suffix of the qualified name, so it does not match.
  EXPECT_FALSE(toAirplaneData(objectOf("Airplane", bytes)));

  // One byte short of the 696 the record needs; an empty block fails as well.
  auto shortBlock = toAirplaneData({"AirplaneData", bytes.span().first(695), std::nullopt});
  ASSERT_FALSE(shortBlock);
  EXPECT_EQ(shortBlock.error().kind(), SimConnectError::Kind::UnexpectedError);
  EXPECT_FALSE(toAirplaneData({"AirplaneData", {}, std::nullopt}));
}

TEST(AirplaneData, OwnselfDataMessageKeysValuesAndNumberForms) {
  OwnBlock block;
  // A quote, a backslash and a line break all need escaping in JSON; the parsed message must give
  // back exactly this text.
  block.atcType = "say \"heavy\"\\\n";
  const auto d = toAirplaneData(objectOf("AirplaneData", block.bytes())).value();
  const std::string text = ownselfDataMessage(d);

  // Latitude 47.0 must keep its decimal part in the text, which the parsed value could not show.
  EXPECT_EQ(text.rfind("{\"response\":\"OwnselfData\",\"payload\":{\"latitude\":47.0,", 0), 0U) << text;
  EXPECT_TRUE(text.ends_with("\"atc_heavy\":false}}")) << text;
  // The altitude of the default block is NaN.
  EXPECT_NE(text.find("\"altitude\":null,"), std::string::npos);
  // find returns the first blank in the message, which must be the one right after the three
  // letters of say; a blank after any earlier colon or comma would be found before it.
  EXPECT_EQ(text.find(' '), text.find("say") + 3) << "compact: the only blank is inside the text";

  const auto message = OrderedJson::parse(text);
  EXPECT_EQ(keysOf(message), (std::vector<std::string>{"response", "payload"}));
  const auto& p = message["payload"];
  EXPECT_EQ(keysOf(p), (std::vector<std::string>{"latitude",
                                                 "longitude",
                                                 "altitude",
                                                 "pressure_altitude",
                                                 "heading_true",
                                                 "heading_magnetic",
                                                 "com1_frequency",
                                                 "com2_frequency",
                                                 "transponder1_code",
                                                 "airspeed_knots",
                                                 "ground_velocity",
                                                 "design_cruise_altitude",
                                                 "design_cruise_speed",
                                                 "design_climb_speed",
                                                 "design_vs0_speed",
                                                 "design_vs1_speed",
                                                 "design_takeoff_speed",
                                                 "design_descent_rate",
                                                 "design_wing_span",
                                                 "time_of_day",
                                                 "zulu_hour",
                                                 "zulu_minute",
                                                 "zulu_day_of_week",
                                                 "camera_state",
                                                 "sim_on_ground",
                                                 "atc_type",
                                                 "atc_model",
                                                 "atc_heavy"}));
  EXPECT_EQ(p["longitude"].get<double>(), -122.3088);
  EXPECT_TRUE(p["altitude"].is_null());
  EXPECT_EQ(p["com1_frequency"].get<double>(), 121.9);
  // Comparing with 12 would also accept 12.0, so the type is checked separately: the hour is
  // written as an integer.
  EXPECT_TRUE(p["zulu_hour"].is_number_integer());
  EXPECT_EQ(p["zulu_hour"], 12);
  EXPECT_EQ(p["zulu_minute"], 34);
  EXPECT_EQ(p["camera_state"], 2);
  EXPECT_EQ(p["sim_on_ground"], true);
  EXPECT_EQ(p["atc_type"], "say \"heavy\"\\\n");
  EXPECT_EQ(p["atc_model"], "CJ320");
}

}  // namespace
}  // namespace aerohub
