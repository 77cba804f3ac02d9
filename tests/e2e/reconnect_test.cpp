// A bridge told to wait for the simulator, against the real simulator stand-in started late, quit
// and started again.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

#include "support/harvest_helpers.h"
#include "support/sim_and_bridge.h"

namespace aerohub {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::count;
using testing::eventually;
using testing::SimAndBridge;
using testing::WsTestClient;

// Drives a bridge that retries its simulator connection through three situations: the simulator
// comes late, quits and returns, or stays away. Each test connects a WebSocket client and uses the
// bridge's log as its clock, waiting for a line before it asks or acts on what that line implies.
// Exact line counts at the end then catch repeated or unwanted messages.
constexpr const char* kWaiting = "SimCollector: waiting for the simulator, trying every 1 s";
constexpr const char* kConnected = "SimCollector: connected to the simulator";

// The "1" is the interval that kWaiting quotes as "every 1 s", so the two must change together.
const std::vector<std::string> kWaitForSimulator = {"--wait-for-simulator", "1"};

// Reads the log afresh on each poll, for up to 10 s. It accepts more lines than asked for, so
// tests that need an exact number count again at their end.
bool logHas(const SimAndBridge& rig, const std::string& text, std::size_t times = 1) {
  return eventually([&] { return count(rig.home().log(), text) >= times; }, 10s);
}

// Takes the next text as the answer, so no other text may be pending on this connection. A timeout
// becomes "<nothing>", which fails a comparison with a readable value.
std::string ask(WsTestClient& client, const std::string& text) {
  client.send(text);
  return client.receive().value_or("<nothing>");
}

TEST(ReconnectEndToEnd, SimulatorStartedAfterTheBridgeIsFound) {
  SimAndBridge rig("latesim", /*startSimulator=*/false, {}, kWaitForSimulator);
  WsTestClient client;
  ASSERT_TRUE(client.connect(rig.wsPort()));
  ASSERT_TRUE(logHas(rig, kWaiting));
  EXPECT_EQ(ask(client, "GetData"), "No Data");
  // At one try a second at least two fall into this pause, so a message logged per try would break
  // the count of one below.
  std::this_thread::sleep_for(2500ms);  // several tries go by

  rig.startSimulator();
  ASSERT_TRUE(logHas(rig, kConnected));
  const json sample = rig.firstSample(client);
  EXPECT_EQ(sample["response"], "OwnselfData");
  const std::string log = rig.home().log();
  EXPECT_EQ(count(log, kWaiting), 1U) << "one line for the whole wait, not one per try\n" << log;
  EXPECT_EQ(count(log, kConnected), 1U);
  EXPECT_EQ(count(log, "unable to connect to client"), 0U);
}

TEST(ReconnectEndToEnd, ASimulatorThatQuitsAndReturnsIsServedAgain) {
  SimAndBridge rig("simreturns", true, {}, kWaitForSimulator);
  WsTestClient client;
  ASSERT_TRUE(client.connect(rig.wsPort()));
  ASSERT_TRUE(logHas(rig, kConnected));
  EXPECT_EQ(rig.firstSample(client)["response"], "OwnselfData");

  ASSERT_TRUE(rig.quitSimulator());
  ASSERT_TRUE(logHas(rig, "Flight sim quit!"));
  // The simulator was up at the start, so this is the first waiting line; the count of one at the
  // end relies on that.
  ASSERT_TRUE(logHas(rig, kWaiting));
  // The bridge keeps serving, and what came from the simulator is gone.
  EXPECT_TRUE(eventually([&] { return ask(client, "GetData") == "No Data"; }));
  client.ping();
  EXPECT_EQ(ask(client, "ping"), "pong");
  // An empty result means that the process is still running after 200 ms.
  EXPECT_FALSE(rig.bridge().wait(200ms)) << "a quitting simulator does not end the bridge";
  client.send("RequestAIInfoData:7");
  ASSERT_TRUE(logHas(rig, "no simulator connection: AI data request for object 7 dropped"));

  rig.startSimulator();
  // The first connection's line is still in the log, so only a second one proves the reconnect.
  ASSERT_TRUE(logHas(rig, kConnected, 2));
  EXPECT_EQ(rig.firstSample(client)["response"], "OwnselfData") << "registered again on the new connection";

  // A harvest after the return works: the facility definition is registered on the new connection.
  client.send("LoadFacilitiesData:KCVR");
  ASSERT_TRUE(testing::pollUntilReady(client));
  const json airport = json::parse(testing::readFile(rig.home().dataDir / "GeneratedAirports" / "KCVR.json"));
  EXPECT_EQ(airport["icaoId"], "KCVR");
  EXPECT_FALSE(airport["runways"].empty());

  const std::string log = rig.home().log();
  EXPECT_EQ(count(log, kWaiting), 1U) << log;
  // An orderly quit is logged as "Flight sim quit!" and must not also be reported as a lost
  // connection.
  EXPECT_EQ(count(log, "Connection with sim has been lost"), 0U);
  EXPECT_EQ(count(log, "Panic error"), 0U);
}

TEST(ReconnectEndToEnd, ASimulatorThatNeverComesLeavesTheNoSimulatorRules) {
  SimAndBridge rig("neversim", /*startSimulator=*/false, {}, kWaitForSimulator);
  WsTestClient client;
  ASSERT_TRUE(client.connect(rig.wsPort()));
  ASSERT_TRUE(logHas(rig, kWaiting));
  std::this_thread::sleep_for(3500ms);

  EXPECT_EQ(ask(client, "GetData"), "No Data");
  client.send("LoadFacilitiesData:KCVR");
  EXPECT_EQ(ask(client, "GetFacilitiesData"), "NO_FACILITY_DATA_READY");
  client.send("RequestAIInfoData:5");
  // The pong has to be the very next text, which also shows that the dropped AI request sent this
  // client nothing.
  EXPECT_EQ(ask(client, "ping"), "pong");
  ASSERT_TRUE(logHas(rig, "no simulator connection: AI data request for object 5 dropped"));
  EXPECT_FALSE(rig.bridge().wait(100ms)) << "still serving";

  const std::string log = rig.home().log();
  EXPECT_EQ(count(log, kWaiting), 1U) << log;
  EXPECT_EQ(count(log, kConnected), 0U);
  EXPECT_EQ(count(log, "unable to connect to client"), 0U);
}

}  // namespace
}  // namespace aerohub
