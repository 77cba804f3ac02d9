/*
 * Checks how the id is read from an AI data request.
 */
#include "handlers.h"

#include <gtest/gtest.h>

#include <utility>

namespace aerohub {
namespace {

TEST(AiRequestId, ParsesOneUnsignedNumber) {
  // 0 is the answer to bad input: 4294967296 is one past the 32-bit limit and gives 0, as does a
  // second colon. Surrounding whitespace and one leading plus are accepted.
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"RequestAIInfoData:42", 42},        {"RequestAIInfoData: 42 ", 42},
      {"RequestAIInfoData:+7", 7},         {"RequestAIInfoData:4294967295", 4294967295U},
      {"RequestAIInfoData:4294967296", 0}, {"RequestAIInfoData:abc", 0},
      {"RequestAIInfoData:1:2", 0},        {"RequestAIInfoData:", 0},
      {"RequestAIInfoData:+", 0},          {"RequestAIInfoData:-1", 0},
      {"RequestAIInfoData:12a", 0},        {"RequestAIInfoData:\t9\n", 9},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(parseAiRequestId(text), want) << text;
}

}  // namespace
}  // namespace aerohub
