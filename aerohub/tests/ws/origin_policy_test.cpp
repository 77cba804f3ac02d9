/*
 * Runs a table of optional Origin and Host values through upgradeAllowed and compares the
 * verdicts, naming the failing pair in the message.
 */
#include "ws/origin_policy.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace aerohub {
namespace {

TEST(OriginPolicy, Table) {
  struct Case {
    std::optional<std::string_view> origin, host;
    bool allowed{};
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, true},
      {std::nullopt, "127.0.0.1:5000", true},
      {"null", "127.0.0.1:5000", true},
      {"file://", "localhost", true},
      {"http://localhost", "localhost:1", true},
      {"https://127.0.0.1:8443", "127.0.0.1", true},
      {"http://[::1]:80", "[::1]:80", true},
      {"HTTP://LOCALHOST:3000", "LOCALHOST", true},
      {"http://localhost.evil.example", "127.0.0.1", false},
      {"http://127.0.0.1.evil.example", "127.0.0.1", false},
      {"http://localhost@evil.example", "127.0.0.1", false},
      {"http://evil.example/localhost", "127.0.0.1", false},
      {"chrome-extension://abc", "127.0.0.1", false},
      {"localhost", "127.0.0.1", false},
      {std::nullopt, "evil.example", false},
      {std::nullopt, "127.0.0.1:99999x", false},
      {std::nullopt, "localhost:", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(upgradeAllowed(c.origin, c.host), c.allowed)
        << c.origin.value_or("<none>") << " / " << c.host.value_or("<none>");
  }
}

}  // namespace
}  // namespace aerohub
