// The simulator stand-in, the bridge and WebSocket clients, each a real process or socket.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/sim_and_bridge.h"
#include "support/sim_host_helpers.h"

namespace aerohub {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::count;
using testing::eventually;
using testing::SimAndBridge;
using testing::TrafficClient;
using testing::WsTestClient;

TEST(CollectorEndToEnd, GetDataAnswersNoDataThenTheMovingAircraft) {
  SimAndBridge rig("getdata");
  WsTestClient client;
  ASSERT_TRUE(client.connect(rig.wsPort()));
  client.send("GetData");
  EXPECT_EQ(client.receive().value_or(""), "No Data") << "no frame has run yet";

  const json first = rig.firstSample(client);
  EXPECT_EQ(first["response"], "OwnselfData");
  EXPECT_EQ(first["payload"]["atc_type"], "CORVANE");
  EXPECT_EQ(first["payload"]["zulu_hour"], 14);
  EXPECT_EQ(first["payload"]["zulu_minute"], 30);

  // A simulator exception is one warn line; sampling goes on.
  EXPECT_EQ(rig.control("exception all 1").rfind("ok", 0), 0U);
  EXPECT_TRUE(
      eventually([&] { return rig.home().log().find("SimConnectException(1)") != std::string::npos; }));

  // 600 frames for twenty simulated seconds is 30 frames a second, enough movement for both
  // coordinates to differ from the first sample.
  EXPECT_EQ(rig.control("step 600").rfind("ok", 0), 0U);  // twenty simulated seconds
  json later;
  // The reply is kept outside the lambda so that the latitude check below sees the same sample
  // that ended the polling. A timed-out receive becomes an empty object, which only causes another
  // try.
  EXPECT_TRUE(eventually([&] {
    client.send("GetData");
    later = json::parse(client.receive().value_or("{}"));
    return later.contains("payload") && later["payload"]["longitude"] != first["payload"]["longitude"];
  }));
  EXPECT_NE(later["payload"]["latitude"], first["payload"]["latitude"]);
  // Counted after the 600 frames, so this also shows that later sampling did not log the exception
  // again.
  EXPECT_EQ(count(rig.home().log(), "SimCollector: error seen from dispatch: SimConnectException(1)"), 1U);

  // The stand-in's clock moved by its operator reaches the client: 45296 s is 12:34.
  EXPECT_EQ(rig.control("set 0 \"ZULU TIME\" 45296"), "ok");
  json moved;
  EXPECT_TRUE(eventually([&] {
    // Each try steps one frame, so that a sample taken after the clock was set can reach the
    // bridge; polling alone could keep returning the older one.
    rig.control("step 1");
    client.send("GetData");
    // With exceptions turned off, text that is not JSON gives a discarded value; is_object() then
    // fails and the loop tries again.
    moved = json::parse(client.receive().value_or("{}"), nullptr, false);
    return moved.is_object() && moved.contains("payload") && moved["payload"]["zulu_hour"] == 12;
  }));
  // 45296 = 12 * 3600 + 34 * 60 + 56, hence minute 34.
  EXPECT_EQ(moved["payload"]["zulu_minute"], 34);
}

TEST(CollectorEndToEnd, AiDataIsPushedToEveryConnectedClient) {
  SimAndBridge rig("aipush");
  TrafficClient traffic(rig.address());
  const auto aiId = traffic.createAircraft(42.6101, -88.4302, 1500, 93);
  ASSERT_TRUE(aiId);
  WsTestClient a, b;
  ASSERT_TRUE(a.connect(rig.wsPort()));
  ASSERT_TRUE(b.connect(rig.wsPort()));
  // Only the first client asks, and the blank after the id is part of the request; the answer must
  // still carry the bare id.
  a.send("RequestAIInfoData: " + std::to_string(*aiId) + " ");
  // Pointers, because an initializer list of the clients themselves would need copies of them.
  for (WsTestClient* client : {&a, &b}) {
    const auto text = client->receive(10s);
    ASSERT_TRUE(text);
    // The raw text is compared before parsing because the order of the keys matters here, and
    // lookups in a parsed object would not show it. rfind with position 0 matches only at the
    // start.
    EXPECT_EQ(text->rfind("{\"response\":\"AiCraftData\",\"object_id\":" + std::to_string(*aiId) +
                              ",\"payload\":{\"latitude\":",
                          0),
              0U)
        << *text;
    const auto message = json::parse(*text);
    EXPECT_NEAR(message["payload"]["latitude"].get<double>(), 42.6101, 1e-9);
    EXPECT_NEAR(message["payload"]["longitude"].get<double>(), -88.4302, 1e-9);
    EXPECT_NEAR(message["payload"]["altitude"].get<double>(), 1500, 1e-6);
    EXPECT_NEAR(message["payload"]["heading"].get<double>(), 93, 1e-9);
  }
  EXPECT_FALSE(b.receive(300ms)) << "one push per answer";
}

TEST(CollectorEndToEnd, AfterTheSimulatorQuitsTheNextFrameEndsTheBridge) {
  SimAndBridge rig("simquit");
  WsTestClient client;
  ASSERT_TRUE(client.connect(rig.wsPort()));
  rig.firstSample(client);
  EXPECT_EQ(rig.control("quit").rfind("ok", 0), 0U);
  // The quit must have been noticed before the ping goes out; a frame handled earlier would not
  // end the bridge.
  ASSERT_TRUE(eventually([&] { return rig.home().log().find("Flight sim quit!") != std::string::npos; }));
  EXPECT_FALSE(rig.bridge().wait(200ms)) << "the bridge waits for a client's next frame";

  // Taken before the ping, so the measured span covers the whole one-second wait; the 900 ms bound
  // leaves some slack.
  const auto sent = std::chrono::steady_clock::now();
  client.ping();  // any frame, not only text
  // wait() yields an empty optional on timeout, which differs from 0, so a bridge that hangs fails
  // here just as a bad exit status does.
  EXPECT_EQ(rig.bridge().wait(10s), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - sent, 900ms) << "one second's wait before the end";
  const auto log = rig.home().log();
  EXPECT_NE(log.find("_____________________________________________________"), std::string::npos) << log;
  EXPECT_NE(log.find("************** Connection with sim has been lost, shutting down in 1 seconds"),
            std::string::npos);
  EXPECT_EQ(count(log, "Flight sim quit!"), 1U);
}

constexpr const char* kGone =
    "SimCollector: the simulator connection is gone (0xC000014B), taken as the simulator's quit";

// Two ways a simulator crashes: its process killed (the system closes the connection), or its
// connections reset while it goes on running.
struct Crash {
  const char* what;
  // A plain function pointer, which lambdas without captures convert to; it can be compared, and
  // the waiting test uses that to tell the cases apart.
  void (*crash)(SimAndBridge&);
};
const Crash kCrashes[] = {
    {"killed", [](SimAndBridge& rig) { rig.killSimulator(); }},
    {"connections reset", [](SimAndBridge& rig) { EXPECT_EQ(rig.control("drop-clients"), "ok dropped 1"); }},
};

// A simulator that crashes is noticed as one that quits: the next frame ends the bridge.
TEST(CollectorEndToEnd, ACrashedSimulatorEndsTheBridgeAtTheNextFrameAsAQuitDoes) {
  for (const Crash& c : kCrashes) {
    SCOPED_TRACE(c.what);
    // A fresh rig for each case, since the bridge of the previous one has exited.
    SimAndBridge rig("simcrash");
    WsTestClient client;
    ASSERT_TRUE(client.connect(rig.wsPort()));
    rig.firstSample(client);
    c.crash(rig);
    ASSERT_TRUE(eventually([&] { return rig.home().log().find(kGone) != std::string::npos; }, 10s))
        << rig.home().log();
    EXPECT_FALSE(rig.bridge().wait(200ms)) << "the bridge waits for a client's next frame";
    // A text frame ends the bridge here, where the quit test uses a ping.
    client.send("GetData");
    EXPECT_EQ(rig.bridge().wait(10s), 0);
    const auto log = rig.home().log();
    EXPECT_EQ(count(log, kGone), 1U) << log;
    EXPECT_EQ(count(log, "_____________________________________________________"), 1U) << log;
    EXPECT_EQ(count(log, "************** Connection with sim has been lost, shutting down in 1 seconds"), 1U);
    EXPECT_EQ(count(log, "Panic error"), 0U);
  }
}

// Waiting for the simulator, a crash is a quit too: the bridge serves on without the dead
// simulator's data and is served by the next one.
TEST(CollectorEndToEnd, WaitingForTheSimulatorACrashedOneIsDroppedAndTheNextServes) {
  for (const Crash& c : kCrashes) {
    SCOPED_TRACE(c.what);
    SimAndBridge rig("simcrashwait", true, {}, {"--wait-for-simulator", "1"});
    WsTestClient client;
    ASSERT_TRUE(client.connect(rig.wsPort()));
    EXPECT_EQ(rig.firstSample(client)["response"], "OwnselfData");
    c.crash(rig);
    ASSERT_TRUE(eventually([&] { return rig.home().log().find(kGone) != std::string::npos; }, 10s))
        << rig.home().log();
    // Polled because the log line may appear before the old sample is dropped.
    EXPECT_TRUE(eventually([&] {
      client.send("GetData");
      return client.receive().value_or("") == "No Data";
    })) << "a dead simulator's sample is not served as current";
    client.send("ping");
    EXPECT_EQ(client.receive().value_or(""), "pong");
    EXPECT_FALSE(rig.bridge().wait(200ms)) << "a crash does not end a waiting bridge";

    if (c.crash == kCrashes[0].crash) rig.startSimulator();
    // Two lines: the first connection and the one made after the crash.
    EXPECT_TRUE(eventually(
        [&] { return count(rig.home().log(), "SimCollector: connected to the simulator") == 2; }, 10s));
    EXPECT_EQ(rig.firstSample(client)["response"], "OwnselfData") << "registered again on the new connection";
    const auto log = rig.home().log();
    EXPECT_EQ(count(log, kGone), 1U) << log;
    EXPECT_EQ(count(log, "Connection with sim has been lost"), 0U);
    EXPECT_EQ(count(log, "Panic error"), 0U);
  }
}

TEST(CollectorEndToEnd, BridgeStartedBeforeTheSimulatorKeepsServing) {
  SimAndBridge rig("nosim", /*startSimulator=*/false);
  WsTestClient client;
  ASSERT_TRUE(client.connect(rig.wsPort()));
  // Waits until the connection attempt has failed, so that the requests below are answered by a
  // bridge that knows it has no simulator.
  ASSERT_TRUE(eventually([&] {
    return rig.home().log().find("SimCollector: unable to connect to client: SimConnectError(-2147467259)") !=
           std::string::npos;
  }));
  client.send("GetData");
  EXPECT_EQ(client.receive().value_or(""), "No Data");
  // Both kinds of frame that end the bridge after a lost simulator are sent here, and the bridge
  // must outlive them.
  client.ping();
  client.send("ping");
  EXPECT_EQ(client.receive().value_or(""), "pong") << "no shutdown: the simulator never opened";
  EXPECT_EQ(count(rig.home().log(), "SimCollector: unable to connect to client"), 1U);
}

}  // namespace
}  // namespace aerohub
