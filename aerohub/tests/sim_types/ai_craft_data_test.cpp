// The AI-aircraft record: conversion from data blocks and its JSON message.
#include "sim_types/ai_craft_data.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/byte_builder.h"
#include "support/json_keys.h"

namespace aerohub {
namespace {

using testing::ByteBuilder;
using testing::keysOf;
using OrderedJson = nlohmann::ordered_json;

// Eight doubles in the record's field order, latitude first and static_pitch last, which makes a
// block of 8 × 8 = 64 bytes.
struct AiBlock {
  double values[8] = {42.6123, -88.4321, 93.5, 877.0, -2.5, 35.8, 6.25, 1.5};
  [[nodiscard]] ByteBuilder bytes() const {
    ByteBuilder b;
    for (double v : values) b.f64(v);
    return b;
  }
};

TEST(AiCraftData, DecodesEightValuesAndWritesTheMessage) {
  // Held in a variable because the span passed to the conversion does not own the bytes it refers
  // to.
  const auto bytes = AiBlock().bytes();
  auto data = toAiCraftData({"AiCraftData", bytes.span(), 3U});
  ASSERT_TRUE(data) << data.error().toString();
  const AiCraftData expected{42.6123, -88.4321, 93.5, 877.0, -2.5, 35.8, 6.25, 1.5};
  EXPECT_EQ(data.value(), expected);

  const std::string text = aiCraftDataMessage(7, data.value());
  // With a start position of 0, rfind can match nowhere but at the beginning, so this is a prefix
  // test.
  EXPECT_EQ(text.rfind(R"({"response":"AiCraftData","object_id":7,"payload":{"latitude":)", 0), 0U) << text;
  EXPECT_TRUE(text.ends_with(R"("static_pitch":1.5}})")) << text;
  const auto message = OrderedJson::parse(text);
  EXPECT_EQ(keysOf(message), (std::vector<std::string>{"response", "object_id", "payload"}));
  EXPECT_EQ(keysOf(message["payload"]),
            (std::vector<std::string>{"latitude", "longitude", "heading", "altitude", "pitch",
                                      "design_wing_span", "static_cg_to_ground", "static_pitch"}));
  EXPECT_EQ(message["payload"]["altitude"].get<double>(), 877.0);
  // A parsed 877 and 877.0 compare equal, so the text itself is searched to see that a whole
  // number keeps its decimal part.
  EXPECT_NE(text.find("\"altitude\":877.0,"), std::string::npos);

  // Object ids are unsigned.
  EXPECT_EQ(OrderedJson::parse(aiCraftDataMessage(4294967295U, expected))["object_id"].get<std::uint64_t>(),
            4294967295U);
}

TEST(AiCraftData, ConversionChecksTheRecordNameAndSize) {
  auto bytes = AiBlock().bytes();
  bytes.f64(99.0);  // a longer block keeps its first 64 bytes
  // static_pitch fills bytes 56 to 63, the last ones read, so it stays 1.5 although 99.0 follows
  // it in the 72-byte block.
  EXPECT_EQ(toAiCraftData({"AiCraftData", bytes.span(), 0U}).value().static_pitch, 1.5);
  // The block is long enough here, so the record name alone causes the failure.
  auto mismatch = toAiCraftData({"AirplaneData", bytes.span(), std::nullopt});
  ASSERT_FALSE(mismatch);
  EXPECT_EQ(mismatch.error().toString(),
            "ObjectMismatch { actual: \"AirplaneData\", expected: "
            "\"aerohub::sim_types::ai_craft_data::AiCraftData\" }");
  // One byte less than the eight doubles need; the error reports both sizes.
  auto shortBlock = toAiCraftData({"AiCraftData", bytes.span().first(63), 0U});
  ASSERT_FALSE(shortBlock);
  EXPECT_EQ(shortBlock.error().toString(),
            "UnexpectedError(\"AiCraftData needs 64 bytes, the message carries 63\")");
}

}  // namespace
}  // namespace aerohub
