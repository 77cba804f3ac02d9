// The simulator stand-in, the bridge and WebSocket clients, each a real process or socket.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/socket.h>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>

#include <cstdlib>

#include "collector/sim_host_helpers.h"
#include "support/bridge_process.h"
#include "support/ws_test_client.h"

namespace aerohub {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::BridgeHome;
using testing::ChildProcess;
using testing::eventually;
using testing::freePort;
using testing::TrafficClient;
using testing::waitForPort;
using testing::WsTestClient;

// Matches may overlap, since the search resumes one character past the last hit: "aa" in "aaa"
// counts 2.
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The stand-in on its own ports, driven through its control port, and a bridge pointed at it.
class SimAndBridge {
 public:
  // The order matters: the certificate and the environment come first, then the simulator, then
  // the bridge that reads them. The waits use EXPECT, so a child that fails to come up marks the
  // test failed but still lets the constructor finish.
  explicit SimAndBridge(const std::string& name, bool startSimulator = true)
      : simPort_(freePort()), controlPort_(freePort()), wsPort_(freePort()), home_(wsPort_, name) {
    home_.installCertificate();
    const std::string address = "127.0.0.1:" + std::to_string(simPort_);
    // Children inherit this process's environment first, so it must already name this host.
    ::setenv("SIMCONNECT_HOST", address.c_str(), 1);
    // Without a simulator sim_ stays null, yet the bridge still gets an address, one on which this
    // rig started nothing.
    if (startSimulator) {
      sim_ = std::make_unique<ChildProcess>(
          SIMHOST_EXECUTABLE,
          std::vector<std::string>{"--port", std::to_string(simPort_), "--control-port",
                                   std::to_string(controlPort_), "--manual-clock"},
          home_.workDir, std::vector<std::string>{});
      // Both ports must answer before the bridge starts. A bridge that finds no simulator logs one
      // failed connect and keeps serving "No Data", which would starve firstSample.
      EXPECT_TRUE(waitForPort(simPort_, 10s));
      EXPECT_TRUE(waitForPort(controlPort_, 10s));
    }
    bridge_ = std::make_unique<ChildProcess>(
        AEROHUB_EXECUTABLE, std::vector<std::string>{}, home_.workDir,
        std::vector<std::string>{"USERPROFILE=" + home_.profile.string(), "SIMCONNECT_HOST=" + address});
    EXPECT_TRUE(waitForPort(wsPort_, 10s));
  }

  // One control command; the reply's first line.
  std::string control(const std::string& line) {
    namespace asio = boost::asio;
    // Each command gets its own connection, so no reply can be left over for the next one. A
    // failed connect or write throws and fails the test.
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::make_address("127.0.0.1"), controlPort_});
    timeval timeout{10, 0};
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    asio::write(socket, asio::buffer(line + "\n"));
    std::string reply;
    boost::system::error_code ec;
    // Read errors land in ec instead of throwing, so a connection closed early gives whatever text
    // had arrived, possibly none.
    asio::read_until(socket, asio::dynamic_buffer(reply), '\n', ec);
    // The buffer may hold bytes past the newline, and these are cut off. With no newline find
    // gives npos and the whole text is returned.
    return reply.substr(0, reply.find('\n'));
  }

  // Runs frames until the bridge answers "GetData" with a sample.
  json firstSample(WsTestClient& client) {
    std::string text;
    // The result of the wait is not checked here. If time runs out, text is still "No Data", which
    // is not JSON, so the parse below throws and fails the test.
    eventually(
        [&] {
          // The simulator's clock is manual, so no frame runs, and no sample can arrive, unless
          // each attempt steps it.
          control("step 1");
          client.send("GetData");
          text = client.receive().value_or("");
          return text != "No Data";
        },
        10s);
    return json::parse(text);
  }

  std::string address() const { return "127.0.0.1:" + std::to_string(simPort_); }
  std::uint16_t wsPort() const { return wsPort_; }
  const BridgeHome& home() const { return home_; }
  ChildProcess& bridge() { return *bridge_; }
  // After this the control port has no listener, so control() and firstSample() must not be called
  // again.
  void killSimulator() { sim_.reset(); }

 private:
  std::uint16_t simPort_;
  std::uint16_t controlPort_;
  std::uint16_t wsPort_;
  // Must stay declared after wsPort_, because members are initialised in declaration order and
  // home_ is built from that port.
  BridgeHome home_;
  std::unique_ptr<ChildProcess> sim_;
  // Declared last and so destroyed first: the bridge's handle goes before the simulator's and
  // before the home whose work folder it runs in.
  std::unique_ptr<ChildProcess> bridge_;
};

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
  // The bridge handles the exception in its own process, some time after the control reply, so its
  // log is polled.
  EXPECT_TRUE(
      eventually([&] { return rig.home().log().find("SimConnectException(1)") != std::string::npos; }));

  // 600 frames for twenty seconds makes 30 frames to a simulated second.
  EXPECT_EQ(rig.control("step 600").rfind("ok", 0), 0U);  // twenty simulated seconds
  json later;
  // The bridge may still answer with an older sample, so the test asks again until the longitude
  // has moved. A missing reply becomes "{}", which has no payload and counts as another try.
  EXPECT_TRUE(eventually([&] {
    client.send("GetData");
    later = json::parse(client.receive().value_or("{}"));
    return later.contains("payload") && later["payload"]["longitude"] != first["payload"]["longitude"];
  }));
  EXPECT_NE(later["payload"]["latitude"], first["payload"]["latitude"]);
  // Counted after 600 more frames, so a bridge that repeated the line on later frames would fail
  // here.
  EXPECT_EQ(count(rig.home().log(), "SimCollector: error seen from dispatch: SimConnectException(1)"), 1U);
}

TEST(CollectorEndToEnd, AiDataIsPushedToEveryConnectedClient) {
  SimAndBridge rig("aipush");
  TrafficClient traffic(rig.address());
  const auto aiId = traffic.createAircraft(42.6101, -88.4302, 1500, 93);
  ASSERT_TRUE(aiId);
  WsTestClient a, b;
  ASSERT_TRUE(a.connect(rig.wsPort()));
  ASSERT_TRUE(b.connect(rig.wsPort()));
  // The blanks around the number are part of the test: the id must still be read. Only a asks, yet
  // both clients must hear the answer.
  a.send("RequestAIInfoData: " + std::to_string(*aiId) + " ");
  for (WsTestClient* client : {&a, &b}) {
    const auto text = client->receive(10s);
    ASSERT_TRUE(text);
    // rfind from position 0 is a prefix test. Comparing raw text pins the field order and spacing,
    // which a comparison of parsed JSON would not notice.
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
  // A sample proves that the bridge had an open simulator connection. One that never opened does
  // not lead to a shutdown, as the nosim test shows.
  rig.firstSample(client);
  EXPECT_EQ(rig.control("quit").rfind("ok", 0), 0U);
  ASSERT_TRUE(eventually([&] { return rig.home().log().find("Flight sim quit!") != std::string::npos; }));
  EXPECT_FALSE(rig.bridge().wait(200ms)) << "the bridge waits for a client's next frame";

  // Taken before the ping, so the measured span covers the whole one-second wait; the 900ms bound
  // leaves a tenth of a second for clock differences.
  const auto sent = std::chrono::steady_clock::now();
  client.ping();  // any frame, not only text
  EXPECT_EQ(rig.bridge().wait(10s), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - sent, 900ms) << "one second's wait before the end";
  const auto log = rig.home().log();
  EXPECT_NE(log.find("_____________________________________________________"), std::string::npos) << log;
  EXPECT_NE(log.find("************** Connection with sim has been lost, shutting down in 1 seconds"),
            std::string::npos);
  EXPECT_EQ(count(log, "Flight sim quit!"), 1U);
}

TEST(CollectorEndToEnd, AKilledSimulatorLeavesTheBridgeServing) {
  SimAndBridge rig("simkilled");
  WsTestClient client;
  ASSERT_TRUE(client.connect(rig.wsPort()));
  const json last = rig.firstSample(client);
  rig.killSimulator();
  // The request makes the bridge use the dead connection, and the log line shows that it noticed
  // before the checks below run.
  client.send("RequestAIInfoData:5");
  ASSERT_TRUE(eventually([&] {
    return rig.home().log().find("SimCollector: unable to request AI data for 5") != std::string::npos;
  }));
  client.send("GetData");
  // The whole message must equal the earlier one, so losing the simulator neither clears nor
  // alters the stored sample.
  EXPECT_EQ(json::parse(client.receive().value_or("{}")), last) << "the last sample stays";
  client.send("ping");
  EXPECT_EQ(client.receive().value_or(""), "pong");
  EXPECT_FALSE(rig.bridge().wait(100ms)) << "still running";
}

TEST(CollectorEndToEnd, BridgeStartedBeforeTheSimulatorKeepsServing) {
  SimAndBridge rig("nosim", /*startSimulator=*/false);
  WsTestClient client;
  ASSERT_TRUE(client.connect(rig.wsPort()));
  // Waiting for the failed connect first makes sure the answers below come from a bridge that
  // already knows there is no simulator.
  ASSERT_TRUE(eventually([&] {
    return rig.home().log().find("SimCollector: unable to connect to client: SimConnectError(-2147467259)") !=
           std::string::npos;
  }));
  client.send("GetData");
  EXPECT_EQ(client.receive().value_or(""), "No Data");
  // The same kind of frame ends the bridge after a simulator quit; here it must have no such
  // effect.
  client.ping();
  client.send("ping");
  EXPECT_EQ(client.receive().value_or(""), "pong") << "no shutdown: the simulator never opened";
  EXPECT_EQ(count(rig.home().log(), "SimCollector: unable to connect to client"), 1U);
}

}  // namespace
}  // namespace aerohub
