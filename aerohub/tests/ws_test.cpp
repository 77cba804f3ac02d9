// The WebSocket route served in-process on an ephemeral port, driven by real WebSocket clients.
#include "ws.h"

#include <gtest/gtest.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include <thread>

#include "config/logger.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include "handlers.h"
#include "manager/util_monitor.h"
#include "support/bridge_process.h"
#include "support/log_capture.h"
#include "support/ws_test_client.h"

namespace aerohub {
namespace {

namespace asio = boost::asio;
using aerohub::testing::eventually;
using aerohub::testing::WsTestClient;
using namespace std::chrono_literals;

// Runs the server on two worker threads against state the test can read and change directly. The
// command monitor is not running until a test calls runMonitor, which lets tests hold a relayed
// command open. Tests that change ctx_ do so after the server has started but before they connect
// a client.
class WsServerTest : public ::testing::Test {
 protected:
  void SetUp() override { start({}); }

  void start(WsLimits limits) {
    // The bridge sets up its logger before any thread starts; the logging library builds its
    // registry on first use, inside code ThreadSanitizer cannot see, so the test does the same.
    spdlog::default_logger_raw();
    ctx_.registry = registry_;
    ctx_.state = &state_;
    ctx_.relayTimeout = 5s;
    // Port 0 lets the system pick a free port. It has to be read back here, before the acceptor is
    // moved into the server.
    asio::ip::tcp::acceptor acceptor(io_, {asio::ip::make_address("127.0.0.1"), 0});
    port_ = acceptor.local_endpoint().port();
    asio::co_spawn(io_, runWsServer(std::move(acceptor), ctx_, limits), asio::detached);
    // The server coroutine is spawned first because run() returns at once when the context has no
    // work. With two threads, handlers of different sessions can run at the same time.
    for (int i = 0; i < 2; ++i) workers_.emplace_back([this] { io_.run(); });
  }

  // The monitor is joined first, while the state it steps on is still in use by nobody else's
  // teardown. The server keeps accepting, so run() would not return without stop(). The threads
  // must be joined before the members go, since destroying a joinable std::thread ends the
  // process.
  void TearDown() override {
    stopMonitor_ = true;
    if (monitor_.joinable()) monitor_.join();
    io_.stop();
    for (auto& t : workers_) t.join();
  }

  // The command monitor, stepping as fast as the test needs.
  void runMonitor() {
    monitor_ = std::thread([this] {
      while (!stopMonitor_) {
        // A step that returns false is followed by a short pause; after one that returns true the
        // next step runs at once.
        if (!commandMonitorStep(state_.commandRelay)) std::this_thread::sleep_for(5ms);
      }
    });
  }

  std::unique_ptr<WsTestClient> client() {
    auto c = std::make_unique<WsTestClient>();
    // EXPECT rather than ASSERT, because ASSERT returns void and cannot be used in a function with
    // a result. A failed connect is therefore recorded and the client is still returned.
    EXPECT_TRUE(c->connect(port_));
    return c;
  }

  std::string roundTrip(WsTestClient& c, const std::string& text) {
    c.send(text);
    // A missing reply becomes "<nothing>", so it shows up as a readable mismatch instead of an
    // access to an empty optional.
    return c.receive().value_or("<nothing>");
  }

  // Sends `text`, then a ping; the ping's "pong" must be the very next reply, proving `text`
  // was handled without an answer.
  void expectNoReply(WsTestClient& c, const std::string& text) {
    c.send(text);
    c.send("ping");
    EXPECT_EQ(c.receive().value_or("<nothing>"), "pong") << "for " << text;
  }

  asio::io_context io_;
  std::vector<std::thread> workers_;
  std::shared_ptr<ClientRegistry> registry_ = std::make_shared<ClientRegistry>();
  BridgeState state_;
  HandlerContext ctx_;
  std::uint16_t port_ = 0;
  std::thread monitor_;
  // Atomic because the test thread sets it while the monitor thread polls it.
  std::atomic<bool> stopMonitor_{false};
};

TEST_F(WsServerTest, PollsAndPing) {
  auto c = client();
  EXPECT_EQ(roundTrip(*c, "GetData"), "No Data");
  state_.ownAircraftMessage.set(R"({"response":"OwnselfData","x":1.0})");
  EXPECT_EQ(roundTrip(*c, "GetData"), R"({"response":"OwnselfData","x":1.0})");
  // Asking again gives the same text: polling reads the message without using it up.
  EXPECT_EQ(roundTrip(*c, "GetData"), R"({"response":"OwnselfData","x":1.0})");
  EXPECT_EQ(roundTrip(*c, "ping"), "pong");
  // Rules match whole texts, byte for byte.
  EXPECT_EQ(roundTrip(*c, "Ping"), "bad request - ignored");
  EXPECT_EQ(roundTrip(*c, "ping "), "bad request - ignored");
  EXPECT_EQ(roundTrip(*c, "getdata"), "bad request - ignored");
}

TEST_F(WsServerTest, CommandsWithoutReplyChangeTheSharedState) {
  auto c = client();
  // The pong that expectNoReply waits for also shows that the command has been handled, so the
  // shared state can be checked straight away without polling.
  expectNoReply(*c, "KeyBindReload");
  EXPECT_TRUE(state_.keyBindingsReloadRequested.load());

  FacilityRequests& requests = state_.facilityRequests;
  expectNoReply(*c, "LoadFacilitiesData:SetFrequency:1");  // the frequency rule comes first
  EXPECT_FALSE(requests.requestPending());

  // An empty code still counts as a request. requestPending() is what tells it apart from no
  // request, as the code is "" here.
  expectNoReply(*c, "LoadFacilitiesData:");
  EXPECT_EQ(requests.requestedAirportIcao(), "");
  EXPECT_TRUE(requests.requestPending());
  EXPECT_FALSE(requests.trafficModeSelected());

  // Traffic requests are queued in order of arrival and switch to traffic mode; the plain request
  // below switches back.
  expectNoReply(*c, "LoadTrafficFacilitiesData:KSEA");
  expectNoReply(*c, "LoadTrafficFacilitiesData:EGLL");
  EXPECT_EQ(requests.trafficIcaoQueue(), (std::vector<std::string>{"KSEA", "EGLL"}));
  EXPECT_TRUE(requests.trafficModeSelected());

  // Only the prefix is cut off, so a further colon stays part of the code: "KPDX:x".
  expectNoReply(*c, "LoadFacilitiesData:KPDX:x");
  EXPECT_EQ(requests.requestedAirportIcao(), "KPDX:x");
  EXPECT_FALSE(requests.trafficModeSelected());
}

TEST_F(WsServerTest, FacilityReadyMessageIsDeliveredOnce) {
  auto c = client();
  EXPECT_EQ(roundTrip(*c, "GetFacilitiesData"), "NO_FACILITY_DATA_READY");
  state_.facilityRequests.announceReady("FacilitiesDataReady");
  // Fetching takes the message away, unlike GetData, so the next request finds nothing ready.
  EXPECT_EQ(roundTrip(*c, "GetFacilitiesData"), "FacilitiesDataReady");
  EXPECT_EQ(roundTrip(*c, "GetFacilitiesData"), "NO_FACILITY_DATA_READY");
}

TEST_F(WsServerTest, ReplayAnswersOnlyWhenTheFileWasBuilt) {
  std::vector<std::string> asked;
  ctx_.hooks.replayAirport = [&](const std::string& icao) -> Result<void, std::string> {
    asked.push_back(icao);
    if (icao == "KSEA") return outcome::success();
    // A returned string is the error side of the Result. The client hears nothing of it, which the
    // NOPE request below checks.
    return std::string("no dump");
  };
  auto c = client();
  EXPECT_EQ(roundTrip(*c, "FacilitiesJson:KSEA"), "JsonFacilityReady");
  expectNoReply(*c, "FacilitiesJson:NOPE");
  expectNoReply(*c, "TrafficFacilitiesJson:KSEA");  // no traffic hook: reported, not answered
  // The traffic request for KSEA is absent: it does not fall back to the plain replay hook.
  EXPECT_EQ(asked, (std::vector<std::string>{"KSEA", "NOPE"}));
}

TEST_F(WsServerTest, AirportFilesAreAnsweredWithTheFileOrNull) {
  std::vector<std::string> asked;
  // The returned text is placed in the reply as JSON, not as a quoted string, and nullopt becomes
  // a null payload.
  ctx_.hooks.airportFile = [&](const std::string& icao) -> std::optional<std::string> {
    asked.push_back(icao);
    if (icao == "KCVR") return std::string(R"({"icaoId":"KCVR"})");
    return std::nullopt;
  };
  auto c = client();
  const std::vector<std::pair<std::string, std::string>> cases{
      {"GetAirportFile:KCVR", R"({"response":"AirportFile","icao":"KCVR","payload":{"icaoId":"KCVR"}})"},
      {"GetAirportFile:KSEA", R"({"response":"AirportFile","icao":"KSEA","payload":null})"},
      {"GetAirportFile:", R"({"response":"AirportFile","icao":"","payload":null})"},
      // Another rule's word comes first, as for every request.
      {"GetAirportFile:SetFrequency:1", "<nothing>"},
      // Not this request: relayed, and with no monitor running, answered without it.
      {"GetAirportFile", "bad request - ignored"},
  };
  for (const auto& [text, reply] : cases) {
    // "<nothing>" marks a row without an answer. Such a row is checked with a following ping
    // rather than by waiting for a reply that does not come.
    if (reply == "<nothing>") {
      expectNoReply(*c, text);
    } else {
      EXPECT_EQ(roundTrip(*c, text), reply) << text;
    }
  }
  // The hook is asked even for an empty code, but not for the SetFrequency text or the one without
  // a colon.
  EXPECT_EQ(asked, (std::vector<std::string>{"KCVR", "KSEA", ""}));
}

TEST_F(WsServerTest, ASessionThatThrowsStillLeavesTheRegistryAndClosesItsClient) {
  ctx_.hooks.replayAirport = [](const std::string&) -> Result<void, std::string> {
    throw std::runtime_error("replay failed unexpectedly");
  };
  auto staying = client();
  auto thrower = client();
  // Both sessions must be registered first. Otherwise a size of 1 below could merely mean that the
  // second had not been entered yet.
  ASSERT_TRUE(eventually([&] { return registry_->size() == 2; }));
  thrower->send("FacilitiesJson:KSEA");
  EXPECT_TRUE(eventually([&] { return registry_->size() == 1; })) << "the thrown session's entry is gone";
  EXPECT_TRUE(thrower->closedByServer());
  EXPECT_EQ(roundTrip(*staying, "ping"), "pong");
  registry_->broadcast("after");
  EXPECT_EQ(staying->receive().value_or("<nothing>"), "after");
}

TEST_F(WsServerTest, AiRequestsQueueInOrderWithoutWaitingForTheCollector) {
  // The queue takes ids only once it is open; the next test covers the closed case.
  state_.aiRequestQueue.open();
  auto c = client();
  expectNoReply(*c, "RequestAIInfoData:42");
  // A collector that has not taken the first yet holds nobody up: the ids queue behind it.
  expectNoReply(*c, "RequestAIInfoData:abc");
  expectNoReply(*c, "RequestAIInfoData: 7 ");
  // Text that is not a number is queued as 0, and blanks around a number are ignored: "abc" gives
  // 0 and " 7 " gives 7.
  EXPECT_EQ(state_.aiRequestQueue.takeAll(), (std::vector<std::uint32_t>{42, 0, 7}));
}

TEST_F(WsServerTest, AiRequestsAreDroppedWhenNoCollectorTakesThem) {
  aerohub::testing::LogCapture log;
  auto c = client();
  // No simulator connection: nothing is queued and the client is served on.
  expectNoReply(*c, "RequestAIInfoData:7");
  // Opening the queue afterwards does not bring back the dropped 7.
  state_.aiRequestQueue.open();
  EXPECT_TRUE(state_.aiRequestQueue.takeAll().empty());
  EXPECT_TRUE(log.contains("warning no simulator connection: AI data request for object 7 dropped"));
}

TEST_F(WsServerTest, RelayedCommandsAreCompletedByTheMonitor) {
  runMonitor();
  auto c = client();
  // The first completed command is answered with the relay's start value "{}", and the later ones
  // with no_data.
  EXPECT_EQ(roundTrip(*c, R"({"command":"refresh"})"), "{}");
  EXPECT_EQ(roundTrip(*c, R"({"command":"refresh"})"), R"({"response":"no_data"})");
  // Texts the monitor cannot read, and the frequency command, complete just the same.
  EXPECT_EQ(roundTrip(*c, "command but not json"), R"({"response":"no_data"})");
  EXPECT_EQ(roundTrip(*c, R"({"command":"set_frequency","frequency":118700})"), R"({"response":"no_data"})");
  EXPECT_FALSE(state_.commandRelay.busy());
}

TEST_F(WsServerTest, TwoClientsRelayInTurnWithoutBusy) {
  runMonitor();
  auto a = client();
  auto b = client();
  a->send(R"({"command":"one"})");
  b->send(R"({"command":"two"})");
  const auto ra = a->receive();
  const auto rb = b->receive();
  ASSERT_TRUE(ra && rb);
  // Whichever went first got the start value; neither was told "busy".
  EXPECT_EQ(std::set<std::string>({*ra, *rb}), (std::set<std::string>{"{}", R"({"response":"no_data"})"}));
}

TEST_F(WsServerTest, RelayGivesUpWhenNoMonitorAnswers) {
  // Shortens the fixture's 5 s so that the test reaches the deadline quickly.
  ctx_.relayTimeout = 400ms;
  auto a = client();
  auto b = client();
  // Taken before the send, so the measured time covers the whole relay wait and cannot come out
  // shorter than the timeout.
  const auto started = std::chrono::steady_clock::now();
  a->send(R"({"command":"refresh"})");
  ASSERT_TRUE(eventually([&] { return state_.commandRelay.busy(); }));
  b->send("ping");
  // With no monitor running, this no_data comes from the deadline and not from a completed
  // command. That is why the first command the monitor does complete, at the end of the test,
  // still gets the start value "{}".
  EXPECT_EQ(a->receive().value_or("<nothing>"), R"({"response":"no_data"})");
  EXPECT_GE(std::chrono::steady_clock::now() - started, 400ms);
  EXPECT_EQ(b->receive().value_or("<nothing>"), "pong");
  EXPECT_FALSE(state_.commandRelay.busy()) << "a withdrawn command must not block the next one";
  // A later command is relayed again, not answered "busy".
  runMonitor();
  EXPECT_EQ(roundTrip(*a, R"({"command":"refresh"})"), "{}");
}

TEST_F(WsServerTest, NobodyElseWaitsForARelayedCommand) {
  auto a = client();
  auto b = client();
  a->send(R"({"command":"refresh"})");
  ASSERT_TRUE(eventually([&] { return state_.commandRelay.busy(); }));
  // No monitor runs: the command stays with the relay while the others are served.
  EXPECT_EQ(roundTrip(*b, "ping"), "pong");
  EXPECT_EQ(roundTrip(*b, "GetData"), "No Data");
  auto newcomer = client();
  // A broadcast goes to registered sessions, so the newcomer has to be in the registry before it
  // is sent.
  ASSERT_TRUE(eventually([&] { return registry_->size() == 3; }));
  registry_->broadcast(R"({"response":"AiCraftData"})");
  EXPECT_EQ(newcomer->receive().value_or("<nothing>"), R"({"response":"AiCraftData"})");
  EXPECT_EQ(b->receive().value_or("<nothing>"), R"({"response":"AiCraftData"})");
  // Holds only while the fixture's 5 s relay timeout has not run out; after that the command would
  // be withdrawn and its client answered no_data.
  EXPECT_TRUE(state_.commandRelay.busy()) << "the others were served while the command still waited";
  runMonitor();
  // The broadcast comes first because it was sent while this client's own command was still
  // waiting for the monitor.
  EXPECT_EQ(a->receive().value_or("<nothing>"), R"({"response":"AiCraftData"})");
  EXPECT_EQ(a->receive().value_or("<nothing>"), "{}");
}

TEST_F(WsServerTest, BusyWhileTheMonitorStillHoldsAnAbandonedCommand) {
  ctx_.relayTimeout = 1s;
  auto c = client();
  // The monitor took the command and has not finished it by the deadline.
  std::thread slowMonitor(
      [&] { ASSERT_TRUE(eventually([&] { return state_.commandRelay.take().has_value(); })); });
  // take() without complete() leaves the command in the monitor's hands, so the client gets
  // no_data at the 1 s deadline.
  EXPECT_EQ(roundTrip(*c, R"({"command":"x"})"), R"({"response":"no_data"})");
  slowMonitor.join();
  // A command nobody has taken can be withdrawn at its deadline, but one already taken keeps the
  // relay occupied until complete() is called. The next client command is told busy meanwhile.
  EXPECT_EQ(roundTrip(*c, R"({"command":"y"})"), R"({"response":"busy"})");
  state_.commandRelay.complete();
  runMonitor();
  EXPECT_EQ(roundTrip(*c, R"({"command":"z"})"), "{}");
}

TEST_F(WsServerTest, BroadcastReachesEveryClientAndNotTheGone) {
  auto a = client();
  auto b = client();
  auto gone = client();
  ASSERT_TRUE(eventually([&] { return registry_->size() == 3; }));
  gone->close();
  // The server notices the close on its own threads, so the test waits for the entry to go before
  // it broadcasts.
  ASSERT_TRUE(eventually([&] { return registry_->size() == 2; }));
  registry_->broadcast(R"({"response":"MicState","state":"on"})");
  EXPECT_EQ(a->receive().value_or(""), R"({"response":"MicState","state":"on"})");
  EXPECT_EQ(b->receive().value_or(""), R"({"response":"MicState","state":"on"})");
}

TEST_F(WsServerTest, ClientIdsAreRandomUuidHex) {
  const auto id = makeClientId();
  // ASSERT, because the checks below index into the text. It is the form without hyphens, which
  // puts the version digit at 8 + 4 = 12 and the variant digit at 16.
  ASSERT_EQ(id.size(), 32U);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(id[12], '4');                                          // version 4
  EXPECT_NE(std::string("89ab").find(id[16]), std::string::npos);  // RFC 4122 variant
  EXPECT_NE(makeClientId(), id);
}

TEST_F(WsServerTest, NonTextFramesAreIgnored) {
  auto c = client();
  // Taken as text, this would be answered "No Data". The first reply being "pong" shows that
  // neither the binary frame nor the ping frame produced an answer.
  c->sendBinary("GetData");
  c->ping();
  EXPECT_EQ(roundTrip(*c, "ping"), "pong");
}

TEST_F(WsServerTest, OversizedFrameAndInvalidUtf8CloseOnlyThatClient) {
  auto big = client();
  // 1,048,577 bytes, one more than 1 MiB.
  big->send(std::string((1 << 20) + 1, 'x'));
  EXPECT_TRUE(big->closedByServer());
  EXPECT_EQ(big->closeReason().code, boost::beast::websocket::close_code::too_big);

  auto bad = client();
  // The bytes 0xff and 0xfe occur nowhere in valid UTF-8, so the text frame is closed with
  // bad_payload.
  bad->send(std::string("\xff\xfe", 2));
  EXPECT_TRUE(bad->closedByServer());
  EXPECT_EQ(bad->closeReason().code, boost::beast::websocket::close_code::bad_payload);

  auto fine = client();
  EXPECT_EQ(roundTrip(*fine, "ping"), "pong");
}

TEST_F(WsServerTest, RouteAndOriginChecks) {
  WsTestClient wrongPath;
  EXPECT_FALSE(wrongPath.connect(port_, "/other"));
  EXPECT_EQ(wrongPath.refusedStatus(), 404);

  WsTestClient foreign;
  EXPECT_FALSE(foreign.connect(port_, "/sim_data", {{"Origin", "https://evil.example"}}));
  EXPECT_EQ(foreign.refusedStatus(), 403);

  WsTestClient rebound;
  // A foreign Host is refused even though the connection itself goes to the loopback address, as
  // happens when a web page's own name resolves to 127.0.0.1.
  EXPECT_FALSE(rebound.connect(port_, "/sim_data", {{"Host", "attacker.example:1234"}}));
  EXPECT_EQ(rebound.refusedStatus(), 403);

  WsTestClient local;
  // The origin's port need not be the server's, so a page served locally from another port may
  // connect.
  ASSERT_TRUE(local.connect(port_, "/sim_data", {{"Origin", "http://localhost:3000"}}));
  EXPECT_EQ(roundTrip(local, "ping"), "pong");
}

// Stands outside the fixture because the limits have to be given when the server starts, and the
// fixture's SetUp starts it with the defaults.
TEST(WsLimitsTest, AClientThatNeverReadsIsClosedPastItsQueueCap) {
  asio::io_context io;
  auto registry = std::make_shared<ClientRegistry>();
  BridgeState state;
  HandlerContext ctx{registry, &state, {}, 1s};
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
  const auto port = acceptor.local_endpoint().port();
  asio::co_spawn(
      io, runWsServer(std::move(acceptor), ctx, {.maxMessageBytes = 1 << 20, .maxQueuedBytes = 1 << 20}),
      asio::detached);
  std::thread worker([&] { io.run(); });
  WsTestClient sleeper;
  ASSERT_TRUE(sleeper.connect(port));
  // Without this wait the registry could still be empty, and both the loop and the final check
  // would end at once without testing anything.
  ASSERT_TRUE(eventually([&] { return registry->size() == 1; }));
  // Built once and broadcast repeatedly. At 64 KiB, 16 chunks reach the 1 MiB cap, while 2000 come
  // to 125 MiB.
  const Payload chunk = makePayload(std::string(64 << 10, 'x'));
  // Far more than the socket buffers and the cap hold together; the sleeper never reads.
  for (int i = 0; i < 2000 && registry->size() != 0; ++i) registry->broadcast(chunk);
  EXPECT_TRUE(eventually([&] { return registry->size() == 0; }, 10s))
      << "the server must drop a client that lets its queue grow without bound";
  // The accept loop keeps run() busy, so the context is stopped before the join. The join must
  // come before the locals that the worker uses are destroyed.
  io.stop();
  worker.join();
}

}  // namespace
}  // namespace aerohub

namespace aerohub {
namespace {

// Runs a server in this (forked) process; a frame arriving after the simulator has gone ends it.
void serveUntilAFrameArrives(bool textFrame) {
  auto err = spdlog::stderr_logger_st("death");
  // The bare message without time or level, because EXPECT_EXIT matches its pattern against what
  // the child writes to stderr.
  err->set_pattern("%v");
  spdlog::set_default_logger(err);
  asio::io_context io;
  auto registry = std::make_shared<ClientRegistry>();
  static BridgeState state;
  // Both flags are set, so the state reads as a simulator that was connected and has since quit.
  state.simOpened.exchange(true);
  state.simQuit.exchange(true);
  static HandlerContext ctx;
  ctx = HandlerContext{registry, &state, {}, 1s};
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
  const auto port = acceptor.local_endpoint().port();
  asio::co_spawn(io, runWsServer(std::move(acceptor), ctx), asio::detached);
  std::thread worker([&] { io.run(); });
  // Nobody joins the worker: this function does not return, since the process ends either through
  // the server or through _Exit here.
  worker.detach();
  WsTestClient c;
  // Exit codes 3 for a failed connect and 4 for a bridge that stayed up differ from the expected
  // 0, so a failed death test tells which happened.
  if (!c.connect(port)) std::_Exit(3);
  if (textFrame) {
    c.send("GetData");
  } else {
    c.ping();
  }
  // Keeps the process alive long enough for the announced 1 second shutdown to take place.
  c.receive(5s);
  std::_Exit(4);  // not reached when the bridge shuts down
}

TEST(ShutdownCheckDeathTest, AnyFrameAfterTheSimulatorQuitEndsTheBridge) {
  // The threadsafe style runs the test binary afresh for the child instead of carrying on from a
  // bare fork, which matters as the child starts threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(serveUntilAFrameArrives(true), ::testing::ExitedWithCode(0),
              "_____________________________________________________\n.*Connection with sim has been lost, "
              "shutting down in 1 seconds");
  // A ping frame must end the bridge as well, although it is ignored as a request.
  EXPECT_EXIT(serveUntilAFrameArrives(false), ::testing::ExitedWithCode(0), "shutting down in 1 seconds");
}

}  // namespace
}  // namespace aerohub
