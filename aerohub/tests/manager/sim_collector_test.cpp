// The collector driven pass by pass against the simulator stand-in running in this process.
#include "manager/sim_collector.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <mutex>
#include <random>

#include "manager/facility_harvest.h"
#include "sim_types/airplane_data.h"
#include "support/log_capture.h"
#include "support/sim_host_helpers.h"

namespace aerohub {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::LogCapture;
using testing::manualHost;
using testing::pumpUntil;
using testing::TrafficClient;
using testing::useHost;

class RecordingSender : public ClientSender {
 public:
  void send(Payload text) override {
    std::lock_guard lock(mutex_);
    texts_.push_back(*text);
  }
  std::vector<std::string> texts() const {
    std::lock_guard lock(mutex_);
    return texts_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> texts_;
};

std::size_t countLines(const LogCapture& log, const std::string& text) {
  const auto lines = log.lines();
  return static_cast<std::size_t>(std::count_if(
      lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

class CollectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useHost(host.address());
    collector.emplace(
        registry, state, 1, CollectorOptions{},
        [this](std::string_view, std::string_view message) { fatalMessages.emplace_back(message); });
    ASSERT_TRUE(collector->start());
    ASSERT_TRUE(pump([&] { return state.simOpened.load(); }));
    // The own-aircraft subscription is in place before the first frame.
    ASSERT_TRUE(host.waitForCall([](const simhost::CallRecord& c) { return c.arg("request") == "333"; }));
  }

  template <typename Done>
  bool pump(Done&& done, std::chrono::milliseconds timeout = 5s) {
    return pumpUntil([&] { return collector->pass() == SimCollector::Pass::Handled; }, done, timeout);
  }

  // Drains whatever the host has sent so far.
  void drain() {
    int idle = 0;
    pumpUntil(
        [&] { return collector->pass() == SimCollector::Pass::Handled ? (idle = 0, true) : (++idle, false); },
        [&] { return idle >= 20; });
  }

  std::shared_ptr<RecordingSender> addClient(const std::string& id) {
    auto sender = std::make_shared<RecordingSender>();
    registry->add(ClientEntry{id, sender});
    return sender;
  }

  void queueAi(const std::vector<std::uint32_t>& ids) {
    for (auto id : ids) ASSERT_TRUE(state.aiRequestQueue.push(id));
  }

  std::vector<simhost::CallRecord> callsWhere(const std::function<bool(const simhost::CallRecord&)>& match) {
    std::vector<simhost::CallRecord> out;
    for (auto& c : host.calls()) {
      if (match(c)) out.push_back(c);
    }
    return out;
  }

  // A reconnecting collector, connected, with a sample taken and one AI request that is never
  // answered holding slot 0.
  void reconnectingWithAnAiRequestInFlight(const AirportOutput& output) {
    collector.emplace(
        registry, state, 1, CollectorOptions{output, 1s},
        [this](std::string_view, std::string_view message) { fatalMessages.emplace_back(message); });
    ASSERT_TRUE(collector->connect());
    // Frames run until the new connection has subscribed and a sample has come.
    ASSERT_TRUE(pump([&] {
      host.step(1);
      return state.ownAircraftMessage.get() != "No Data";
    }));
    queueAi({900000});
    ASSERT_TRUE(pump([&] { return collector->aiSlots().objectIds()[0] == 900000; }));
  }

  static std::filesystem::path temporaryProfile(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("aerohub-" + name + "-" + std::to_string(::getpid()) +
                                                     "-" + std::to_string(std::random_device{}()));
  }

  json ownPayload() { return json::parse(state.ownAircraftMessage.get())["payload"]; }

  LogCapture log;
  simhost::SimHost host{manualHost()};
  BridgeState state;
  std::shared_ptr<ClientRegistry> registry = std::make_shared<ClientRegistry>();
  std::vector<std::string> fatalMessages;
  std::optional<SimCollector> collector;
};

TEST(CollectorStart, WithoutASimulatorLogsOnceAndEnds) {
  LogCapture log;
  useHost(testing::deadAddress());
  BridgeState state;
  SimCollector collector(std::make_shared<ClientRegistry>(), state, 1);
  EXPECT_FALSE(collector.start());
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{
                "warning SimCollector: unable to connect to client: SimConnectError(-2147467259)"}));
  EXPECT_EQ(collector.aiSlots().objectIds(), std::vector<std::uint32_t>(250, 0));
  EXPECT_EQ(state.ownAircraftMessage.get(), "No Data");
  EXPECT_FALSE(state.simOpened.load());
  EXPECT_FALSE(state.aiRequestQueue.push(1)) << "no collector takes AI requests";
}

// The simulator's open message is taken after the simulator has gone: registering on it fails
// because the connection is gone, which is the quit that follows, not a fatal error.
TEST(CollectorStart, ASimulatorGoneRightAfterItsOpenMessageIsAQuitNotAFatalError) {
  LogCapture log;
  simhost::SimHost host(manualHost());
  useHost(host.address());
  BridgeState state;
  std::vector<std::string> fatalMessages;
  SimCollector collector(
      std::make_shared<ClientRegistry>(), state, 1, CollectorOptions{},
      [&](std::string_view, std::string_view message) { fatalMessages.emplace_back(message); });
  ASSERT_TRUE(collector.start());
  ASSERT_TRUE(host.waitForClients(1));
  ASSERT_EQ(host.dropClients(), 1U);
  ASSERT_TRUE(pumpUntil([&] { return collector.pass() != SimCollector::Pass::Idle; },
                        [&] { return state.simQuit.load(); }));
  EXPECT_TRUE(state.simOpened.load()) << "the open message was taken";
  EXPECT_TRUE(fatalMessages.empty()) << fatalMessages.front();
  EXPECT_EQ(countLines(log, "the simulator connection is gone (0xC000014B)"), 1U);
}

TEST_F(CollectorTest, OpenRegistersTheOwnAircraftDefinitionAndSubscribesOncePerSecond) {
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"PLANE LATITUDE", "degrees"},
      {"PLANE LONGITUDE", "degrees"},
      {"INDICATED ALTITUDE CALIBRATED", "feet"},
      {"PRESSURE ALTITUDE", "feet"},
      {"PLANE HEADING DEGREES TRUE", "degrees"},
      {"PLANE HEADING DEGREES MAGNETIC", "degrees"},
      {"COM ACTIVE FREQUENCY:1", "Mhz"},
      {"COM ACTIVE FREQUENCY:2", "Mhz"},
      {"TRANSPONDER CODE:1", ""},
      {"AIRSPEED INDICATED", "knots"},
      {"GROUND VELOCITY", "knots"},
      {"DESIGN CRUISE ALT", "feet"},
      {"ESTIMATED CRUISE SPEED", "knots"},
      {"DESIGN SPEED CLIMB", "knots"},
      {"DESIGN SPEED VS0", "knots"},
      {"DESIGN SPEED VS1", "knots"},
      {"DESIGN TAKEOFF SPEED", "knots"},
      {"TYPICAL DESCENT RATE", "feet per minute"},
      {"WING SPAN", "meters"},
      {"TIME OF DAY", ""},
      {"ZULU TIME", "number"},
      {"ZULU DAY OF WEEK", "number"},
      {"CAMERA STATE", ""},
      {"SIM ON GROUND", ""},
      {"ATC HEAVY", ""},
      {"ATC TYPE", ""},
      {"ATC MODEL", ""},
  };
  const auto adds = callsWhere([](const auto& c) { return c.function == "SimConnect_AddToDataDefinition"; });
  ASSERT_EQ(adds.size(), expected.size());
  for (std::size_t i = 0; i < adds.size(); ++i) {
    EXPECT_EQ(adds[i].arg("definition"), "300");
    EXPECT_EQ(adds[i].arg("datum"), expected[i].first);
    EXPECT_EQ(adds[i].arg("unit"), expected[i].second);
    EXPECT_EQ(adds[i].arg("type"), i < 21 ? "4" : i < 25 ? "1" : "9") << expected[i].first;
    EXPECT_EQ(adds[i].exception, 0U) << adds[i].toString();
  }
  const auto requests =
      callsWhere([](const auto& c) { return c.function == "SimConnect_RequestDataOnSimObject"; });
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].arg("request"), "333");
  EXPECT_EQ(requests[0].arg("definition"), "300");
  EXPECT_EQ(requests[0].arg("object"), "0");
  EXPECT_EQ(requests[0].arg("period"), "4");
  EXPECT_EQ(requests[0].arg("flags"), "0");
  EXPECT_EQ(requests[0].arg("interval"), "0");
  EXPECT_GT(requests[0].sequence, adds.back().sequence);
  EXPECT_TRUE(fatalMessages.empty());
}

TEST_F(CollectorTest, EverySampleReplacesTheOwnAircraftMessage) {
  drain();
  EXPECT_EQ(state.ownAircraftMessage.get(), "No Data") << "no frame has run yet";
  host.step(1);
  ASSERT_TRUE(pump([&] { return state.ownAircraftMessage.get() != "No Data"; }));
  const std::string first = state.ownAircraftMessage.get();
  EXPECT_EQ(first.rfind(R"({"response":"OwnselfData","payload":{"latitude":)", 0), 0U) << first;
  auto p = ownPayload();
  EXPECT_EQ(p["latitude"].get<double>(), host.getNumber(0, "PLANE LATITUDE", "degrees").value());
  EXPECT_EQ(p["longitude"].get<double>(), host.getNumber(0, "PLANE LONGITUDE", "degrees").value());
  EXPECT_EQ(p["com1_frequency"].get<double>(), host.getNumber(0, "COM ACTIVE FREQUENCY:1", "Mhz").value());
  EXPECT_EQ(p["design_wing_span"].get<double>(), host.getNumber(0, "WING SPAN", "meters").value());
  const double zulu = host.getNumber(0, "ZULU TIME", "number").value();
  EXPECT_EQ(p["zulu_hour"], zuluHour(zulu));
  EXPECT_EQ(p["zulu_minute"], zuluMinute(zulu));
  EXPECT_EQ(p["atc_type"], host.getString(0, "ATC TYPE").value());
  EXPECT_EQ(p["atc_model"], host.getString(0, "ATC MODEL").value());
  EXPECT_EQ(p["sim_on_ground"], host.getNumber(0, "SIM ON GROUND").value() != 0);

  // Half a minute of flight later the message holds the newest sample.
  host.step(30 * 30);
  const double latitude = host.getNumber(0, "PLANE LATITUDE", "degrees").value();
  const double longitude = host.getNumber(0, "PLANE LONGITUDE", "degrees").value();
  ASSERT_TRUE(pump([&] { return ownPayload()["longitude"].get<double>() == longitude; }));
  EXPECT_EQ(ownPayload()["latitude"].get<double>(), latitude);
  EXPECT_NE(state.ownAircraftMessage.get(), first) << "the aircraft moves";
}

TEST_F(CollectorTest, CameraStateChangesGiveADebugLine) {
  host.step(1);
  ASSERT_TRUE(pump([&] { return state.ownAircraftMessage.get() != "No Data"; }));
  const int initial = ownPayload()["camera_state"].get<int>();
  EXPECT_EQ(countLines(log, "debug Camera state has changed, was: 0, is: " + std::to_string(initial)), 1U);
  host.step(30);
  drain();
  EXPECT_EQ(countLines(log, "Camera state has changed"), 1U) << "unchanged: no line";
  ASSERT_TRUE(host.setNumber(0, "CAMERA STATE", initial + 1));
  host.step(30);
  ASSERT_TRUE(pump([&] { return ownPayload()["camera_state"].get<int>() == initial + 1; }));
  EXPECT_EQ(countLines(log, "debug Camera state has changed, was: " + std::to_string(initial) +
                                ", is: " + std::to_string(initial + 1)),
            1U);
}

TEST_F(CollectorTest, AiDataIsPushedToEveryClientAndFreesItsSlot) {
  TrafficClient traffic(host.address());
  const auto aiId = traffic.createAircraft(42.6101, -88.4302, 1500, 93);
  ASSERT_TRUE(aiId);
  auto a = addClient("a");
  auto b = addClient("b");

  queueAi({*aiId, *aiId});  // the same id twice before the first answer: two slots, two pushes
  ASSERT_TRUE(pump([&] { return b->texts().size() == 2; }));
  EXPECT_TRUE(state.aiRequestQueue.takeAll().empty());

  const auto adds = callsWhere([](const auto& c) {
    return c.function == "SimConnect_AddToDataDefinition" && c.arg("definition") == "500";
  });
  const std::vector<std::string> variables = {
      "PLANE LATITUDE",      "PLANE LONGITUDE", "PLANE HEADING DEGREES TRUE", "PLANE ALTITUDE",
      "PLANE PITCH DEGREES", "WING SPAN",       "STATIC CG TO GROUND",        "STATIC PITCH"};
  ASSERT_EQ(adds.size(), variables.size());
  for (std::size_t i = 0; i < adds.size(); ++i) {
    EXPECT_EQ(adds[i].arg("datum"), variables[i]);
    EXPECT_EQ(adds[i].arg("type"), "4");
  }
  const auto requests = callsWhere([](const auto& c) {
    return c.function == "SimConnect_RequestDataOnSimObject" && c.arg("definition") == "500";
  });
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[0].arg("request"), "500");
  EXPECT_EQ(requests[1].arg("request"), "501");
  for (const auto& r : requests) {
    EXPECT_EQ(r.arg("object"), std::to_string(*aiId));
    EXPECT_EQ(r.arg("period"), "1");
    EXPECT_EQ(r.exception, 0U);
  }

  EXPECT_EQ(a->texts(), b->texts());
  for (const auto& text : a->texts()) {
    const auto message = json::parse(text);
    EXPECT_EQ(message["response"], "AiCraftData");
    EXPECT_EQ(message["object_id"], *aiId);
    EXPECT_EQ(message["payload"]["latitude"].get<double>(),
              host.getNumber(*aiId, "PLANE LATITUDE", "degrees"));
    EXPECT_EQ(message["payload"]["heading"].get<double>(),
              host.getNumber(*aiId, "PLANE HEADING DEGREES TRUE", "degrees"));
    EXPECT_EQ(message["payload"]["static_cg_to_ground"].get<double>(),
              host.getNumber(*aiId, "STATIC CG TO GROUND", "feet"));
  }
  EXPECT_EQ(collector->aiSlots().objectIds(), std::vector<std::uint32_t>(250, 0));

  // A later request on the same connection sends only the data request, again from slot 0.
  queueAi({*aiId});
  ASSERT_TRUE(pump([&] { return a->texts().size() == 3; }));
  EXPECT_EQ(callsWhere([](const auto& c) { return c.arg("definition") == "500"; }).size(), 8U + 3U);
  EXPECT_EQ(callsWhere([](const auto& c) { return c.arg("request") == "500"; }).size(), 2U);
}

// The user's aircraft is object 0; it takes a slot like any other id, so the id queued after it
// gets its own slot and each answer is reported under its own id.
TEST_F(CollectorTest, UserAircraftIdZeroHoldsItsOwnSlot) {
  TrafficClient traffic(host.address());
  const auto aiId = traffic.createAircraft(42.6101, -88.4302, 1500, 93);
  ASSERT_TRUE(aiId);
  auto client = addClient("a");
  queueAi({0, *aiId});
  ASSERT_TRUE(pump([&] { return client->texts().size() == 2; }));
  const auto requests =
      callsWhere([](const auto& c) { return c.arg("definition") == "500" && !c.arg("request").empty(); });
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[0].arg("request"), "500");
  EXPECT_EQ(requests[0].arg("object"), "0");
  EXPECT_EQ(requests[1].arg("request"), "501");
  std::map<std::uint32_t, double> latitudeById;
  for (const auto& text : client->texts()) {
    const auto message = json::parse(text);
    latitudeById[message["object_id"].get<std::uint32_t>()] = message["payload"]["latitude"].get<double>();
  }
  ASSERT_EQ(latitudeById.size(), 2U);
  EXPECT_EQ(latitudeById[0], host.getNumber(0, "PLANE LATITUDE", "degrees").value());
  EXPECT_EQ(latitudeById[*aiId], host.getNumber(*aiId, "PLANE LATITUDE", "degrees").value());
}

TEST_F(CollectorTest, UnansweredIdsFillTheSlotsAndTheNextIsDropped) {
  auto client = addClient("a");
  std::vector<std::uint32_t> missing;
  for (std::uint32_t i = 0; i < 250; ++i) missing.push_back(900000 + i);
  queueAi(missing);
  ASSERT_TRUE(pump([&] {
    return countLines(log, "SimCollector: error seen from dispatch: SimConnectException(3)") == 250;
  }));
  EXPECT_EQ(collector->aiSlots().objectIds(), missing) << "every slot stays taken";

  queueAi({900250});
  ASSERT_TRUE(pump([&] {
    return countLines(log, "warning AI_REQUEST_IS_PENDING, unable to find_empty_location for 900250") == 1;
  }));
  EXPECT_EQ(countLines(log, "warning AI_REQUEST_IS_PENDING, unable to find_empty_location for 900250"), 1U);
  EXPECT_FALSE(host.waitForCall([](const auto& c) { return c.arg("object") == "900250"; }, 200ms));
  EXPECT_EQ(callsWhere([](const auto& c) {
              return c.function == "SimConnect_RequestDataOnSimObject" && c.arg("definition") == "500";
            }).size(),
            250U);
  EXPECT_TRUE(client->texts().empty());
  EXPECT_TRUE(fatalMessages.empty());
}

TEST_F(CollectorTest, AnswersThatCannotBePlacedAreDroppedWithAWarnLine) {
  auto client = addClient("a");
  const std::vector<std::byte> block(64);
  collector->handle(notification::Object{"AiCraftData", block, 250U});
  collector->handle(notification::Object{"AiCraftData", block, 4294967295U});
  collector->handle(notification::Object{"AiCraftData", block, 3U});  // a slot that holds no request
  EXPECT_EQ(countLines(log, "warning SimCollector: AI data for slot 250 that holds no request, dropped"), 1U);
  EXPECT_EQ(
      countLines(log, "warning SimCollector: AI data for slot 4294967295 that holds no request, dropped"),
      1U);
  EXPECT_EQ(countLines(log, "warning SimCollector: AI data for slot 3 that holds no request, dropped"), 1U);

  collector->handle(notification::Object{"AiCraftData", std::span(block).first(10), 0U});
  EXPECT_EQ(
      countLines(log,
                 "warning Notification(Object) unable to try into AiCraftData: UnexpectedError(\"AiCraftData "
                 "needs 64 bytes, the message carries 10\")"),
      1U);
  collector->handle(notification::Object{"AirplaneData", block, std::nullopt});
  EXPECT_EQ(countLines(log, "warning Notification(Object) unable to try into AirplaneData: UnexpectedError("),
            1U);
  EXPECT_EQ(state.ownAircraftMessage.get(), "No Data");
  EXPECT_TRUE(client->texts().empty());
}

TEST_F(CollectorTest, SimulatorExceptionGivesOneWarnLineAndTheLoopGoesOn) {
  drain();
  host.raiseException(0, SIMCONNECT_EXCEPTION_ERROR);
  std::optional<SimCollector::Pass> passOfTheError;
  ASSERT_TRUE(pumpUntil(
      [&] {
        const auto pass = collector->pass();
        if (!passOfTheError && countLines(log, "SimCollector: error seen from dispatch") == 1)
          passOfTheError = pass;
        return pass == SimCollector::Pass::Handled;
      },
      [&] { return passOfTheError.has_value(); }));
  EXPECT_EQ(*passOfTheError, SimCollector::Pass::Handled) << "no idle sleep after an error";
  EXPECT_EQ(countLines(log, "warning SimCollector: error seen from dispatch: SimConnectException(1)"), 1U);
  host.step(1);
  ASSERT_TRUE(pump([&] { return state.ownAircraftMessage.get() != "No Data"; }));
}

TEST_F(CollectorTest, AfterQuitTheLoopIdlesQuietlyAndKeepsTheLastSample) {
  host.step(1);
  ASSERT_TRUE(pump([&] { return state.ownAircraftMessage.get() != "No Data"; }));
  const std::string last = state.ownAircraftMessage.get();
  host.quit();
  ASSERT_TRUE(pump([&] { return state.simQuit.load(); }));
  EXPECT_EQ(countLines(log, "warning Flight sim quit!"), 1U);
  EXPECT_TRUE(state.simOpened.load());
  ASSERT_TRUE(host.waitUntilQuit(5s));
  const auto lines = log.lines().size();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(collector->pass(), SimCollector::Pass::Idle);
  EXPECT_EQ(log.lines().size(), lines);
  EXPECT_EQ(state.ownAircraftMessage.get(), last);
}

// A simulator that crashes (its connection reset, no quit message) is taken as its quit: one warn
// line with the result in hexadecimal, then what a quit does; the loop idles quietly afterwards.
TEST_F(CollectorTest, ACrashedSimulatorIsTakenAsItsQuitWithOneWarnLine) {
  host.step(1);
  ASSERT_TRUE(pump([&] { return state.ownAircraftMessage.get() != "No Data"; }));
  ASSERT_EQ(host.dropClients(), 1U);
  ASSERT_TRUE(pumpUntil([&] { return collector->pass() != SimCollector::Pass::Idle; },
                        [&] { return state.simQuit.load(); }));
  EXPECT_EQ(countLines(log,
                       "warning SimCollector: the simulator connection is gone (0xC000014B), taken as "
                       "the simulator's quit"),
            1U);
  EXPECT_EQ(countLines(log, "Flight sim quit!"), 0U) << "it never said so";
  EXPECT_TRUE(state.simOpened.load());
  EXPECT_FALSE(state.aiRequestQueue.push(1)) << "no collector takes AI requests";
  const auto lines = log.lines().size();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(collector->pass(), SimCollector::Pass::Idle);
  EXPECT_EQ(log.lines().size(), lines) << "logged once";
  EXPECT_TRUE(fatalMessages.empty());
}

// With reconnection, a crash is a quit too: the simulator's state is dropped, the bridge goes on,
// and the same host, serving again, is found by the next connection.
TEST_F(CollectorTest, WithReconnectionACrashedSimulatorIsDroppedAndTheNextConnectionServes) {
  const auto profile = temporaryProfile("crash");
  const auto output = AirportOutput::inDataFolder(profile);
  reconnectingWithAnAiRequestInFlight(output);

  // (A harvest cut off by a crash is the end-to-end tests' affair: this host answers too fast.)
  host.dropClients();
  std::optional<SimCollector::Pass> pass;
  ASSERT_TRUE(pumpUntil(
      [&] {
        pass = collector->pass();
        return *pass != SimCollector::Pass::Idle;
      },
      [&] { return pass == SimCollector::Pass::Lost; }));
  EXPECT_FALSE(collector->connected());
  EXPECT_EQ(state.ownAircraftMessage.get(), "No Data");
  EXPECT_EQ(collector->aiSlots().objectIds(), std::vector<std::uint32_t>(250, 0));
  EXPECT_FALSE(state.aiRequestQueue.push(1)) << "no collector takes AI requests";
  EXPECT_FALSE(state.simQuit.load()) << "the bridge does not end";
  EXPECT_FALSE(state.simOpened.load());
  EXPECT_EQ(countLines(log, "warning SimCollector: the simulator connection is gone (0xC000014B)"), 1U);

  ASSERT_TRUE(collector->connect());
  ASSERT_TRUE(pump([&] {
    host.step(1);
    return state.ownAircraftMessage.get() != "No Data";
  }));
  EXPECT_TRUE(fatalMessages.empty());
  std::filesystem::remove_all(profile);
}

// With reconnection, a quit drops everything that came from the simulator (a harvest in flight
// writes nothing) and the next connection starts afresh: definitions registered again, harvests work.
TEST_F(CollectorTest, WithReconnectionAQuitDropsTheSimulatorStateAndTheNextConnectionStartsAfresh) {
  const auto profile = temporaryProfile("reconnect");
  const auto output = AirportOutput::inDataFolder(profile);
  reconnectingWithAnAiRequestInFlight(output);

  state.facilityRequests.requestAirport("KCVR");
  collector->pass();  // the request goes out; whether a message waits by then is the host's timing
  collector->handle(notification::Quit{});  // before its reply has ended
  EXPECT_FALSE(collector->connected());
  EXPECT_EQ(collector->pass(), SimCollector::Pass::Idle) << "no connection: nothing to do";
  EXPECT_EQ(state.ownAircraftMessage.get(), "No Data");
  EXPECT_EQ(collector->aiSlots().objectIds(), std::vector<std::uint32_t>(250, 0));
  EXPECT_FALSE(state.aiRequestQueue.push(1)) << "no collector takes AI requests";
  EXPECT_FALSE(state.simQuit.load()) << "the bridge does not end";
  EXPECT_FALSE(state.facilityRequests.takeReadyMessage());
  EXPECT_FALSE(std::filesystem::exists(output.generatedAirports / "KCVR.json"));
  EXPECT_EQ(countLines(log, "warning Flight sim quit!"), 1U);

  ASSERT_TRUE(collector->connect());
  // Frames run until the new connection has subscribed and a sample has come.
  ASSERT_TRUE(pump([&] {
    host.step(1);
    return state.ownAircraftMessage.get() != "No Data";
  }));
  TrafficClient traffic(host.address());
  const auto aiId = traffic.createAircraft(42.6101, -88.4302, 1500, 93);
  ASSERT_TRUE(aiId);
  auto client = addClient("a");
  queueAi({*aiId});
  ASSERT_TRUE(pump([&] { return client->texts().size() == 1; }));
  EXPECT_EQ(callsWhere([](const auto& c) {
              return c.function == "SimConnect_AddToDataDefinition" && c.arg("definition") == "500";
            }).size(),
            16U)
      << "the AI definition is registered on each connection";
  state.facilityRequests.requestAirport("KCVR");
  std::optional<std::string> ready;
  ASSERT_TRUE(pump([&] { return (ready = state.facilityRequests.takeReadyMessage()).has_value(); }, 10s));
  EXPECT_TRUE(std::filesystem::exists(output.generatedAirports / "KCVR.json"));
  EXPECT_EQ(
      callsWhere([](const auto& c) { return c.function == "SimConnect_AddToFacilityDefinition"; }).size(),
      2 * fullAirportFields().size())
      << "the facility definition is registered on each connection";
  EXPECT_TRUE(fatalMessages.empty());
  std::filesystem::remove_all(profile);
}

}  // namespace
}  // namespace aerohub
