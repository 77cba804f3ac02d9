// A client that closes its socket while its relayed command waits for the command monitor.
#include <gtest/gtest.h>

#include "fault_support.h"

namespace aerohub {
namespace {

using namespace std::chrono_literals;
using testing::roundTrip;
using testing::SimAndBridge;
using testing::WsTestClient;

constexpr const char* kNoData = R"({"response":"no_data"})";

TEST(RelayVanish, ClientGoneBeforeItsAnswerLeavesOtherClientsAndLaterRelaysServed) {
  SimAndBridge rig("relay-vanish", false);
  WsTestClient leaving;
  WsTestClient staying;
  ASSERT_TRUE(leaving.connect(rig.wsPort()));
  ASSERT_TRUE(staying.connect(rig.wsPort()));
  ASSERT_EQ(roundTrip(leaving, "ping"), "pong");
  ASSERT_EQ(roundTrip(staying, "ping"), "pong");

  // The monitor looks for commands every half second, so the answer comes well after the close.
  leaving.send(R"({"command":"refresh"})");
  leaving.close();

  // Other clients do not wait for the relay.
  EXPECT_EQ(roundTrip(staying, "ping"), "pong");
  WsTestClient late;
  ASSERT_TRUE(late.connect(rig.wsPort())) << "a connection made during the relay";
  EXPECT_EQ(roundTrip(late, "ping"), "pong");
  // The vanished client's relay took the first answer ("{}"): this one is the second, not "busy".
  EXPECT_EQ(roundTrip(staying, R"({"command":"refresh"})"), kNoData);
  EXPECT_EQ(roundTrip(late, R"({"command":"status"})"), kNoData);

  // Several clients vanishing mid-relay one after another.
  for (int i = 0; i < 3; ++i) {
    WsTestClient gone;
    ASSERT_TRUE(gone.connect(rig.wsPort()));
    ASSERT_EQ(roundTrip(gone, "ping"), "pong");
    gone.send(R"({"command":"refresh"})");
    gone.close();
  }
  EXPECT_EQ(roundTrip(staying, R"({"command":"refresh"})", 20s), kNoData);
  testing::expectServing(rig, staying);
  EXPECT_EQ(rig.home().log().find("Panic error"), std::string::npos);
}

}  // namespace
}  // namespace aerohub
