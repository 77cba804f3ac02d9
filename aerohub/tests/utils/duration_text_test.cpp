/*
 * Checks that a duration is printed in the largest unit that leaves a whole part, without trailing
 * zeros and with the sign in front: 12000301000ns gives 12.000301s.
 */
#include "utils/duration_text.h"

#include <gtest/gtest.h>

namespace aerohub {
namespace {

TEST(DurationTextTest, CompactForm) {
  using namespace std::chrono_literals;
  const std::pair<std::chrono::nanoseconds, const char*> cases[] = {
      {0ns, "0ns"},       {830ns, "830ns"},
      {1us, "1µs"},       {1500ns, "1.5µs"},
      {1ms, "1ms"},       {12345678ns, "12.345678ms"},
      {2s, "2s"},         {12000301000ns, "12.000301s"},
      {-1500ns, "-1.5µs"}};
  for (const auto& [d, text] : cases) EXPECT_EQ(durationText(d), text);
}

}  // namespace
}  // namespace aerohub
