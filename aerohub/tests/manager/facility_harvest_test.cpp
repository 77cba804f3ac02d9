// Airport harvests through the collector: the two definitions, the request step and the end of a
// reply, against the simulator stand-in running in this process.
#include "manager/facility_harvest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "manager/sim_collector.h"
#include "support/log_capture.h"
#include "support/sim_host_helpers.h"

namespace aerohub {
namespace {

using namespace std::chrono_literals;
using testing::LogCapture;
using testing::manualHost;
using testing::pumpUntil;
using testing::useHost;

// What the harvests below cannot see: the traffic definition is the full one without the parking,
// taxi and pavement blocks, field for field (the harvests compare each with the call log and the
// files it produces).
TEST(FacilityDefinitions, TrafficIsTheFullOneWithoutParkingTaxiAndPavementBlocks) {
  std::vector<std::string> reduced;
  int skipping = 0;
  for (const auto& path : fullAirportFields()) {
    const bool dropped =
        path.find("TAXI_") != std::string::npos || path.find("BLASTPAD") != std::string::npos ||
        path.find("THRESHOLD") != std::string::npos || path.find("OVERRUN") != std::string::npos;
    if (dropped && path.starts_with("OPEN ")) ++skipping;
    if (skipping == 0) reduced.push_back(path);
    if (dropped && path.starts_with("CLOSE ")) --skipping;
  }
  EXPECT_EQ(reduced, trafficFields());
  EXPECT_EQ(fullAirportFields().size(), 309U);
  EXPECT_EQ(trafficFields().size(), 246U);
}

TEST(FacilityDefinitions, RequestIdentifiersRunFromZeroTo4294967294) {
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {
      {0, 1}, {1, 2}, {4294967293U, 4294967294U}, {4294967294U, 0}, {4294967295U, 0}};
  for (const auto& [id, next] : cases) EXPECT_EQ(nextFacilityRequestId(id), next) << id;
}

// A collector on its own connection, with the per-user folder in a scratch directory.
class HarvestTest : public ::testing::Test {
 protected:
  static simhost::HostOptions hostOptions() {
    auto options = manualHost();
    options.syntheticAirports = {{"SYN1", 40}};
    return options;
  }

  void SetUp() override {
    profile = std::filesystem::temp_directory_path() / ("aerohub-harvest-" + std::to_string(::getpid()) +
                                                        "-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(profile);
    useHost(host.address());
    startCollector(1);
  }
  void TearDown() override { std::filesystem::remove_all(profile); }

  void startCollector(std::uint32_t firstRequestId) {
    collector.emplace(std::make_shared<ClientRegistry>(), state, firstRequestId,
                      CollectorOptions{.output = AirportOutput::inDataFolder(
                                           profile / "AppData/LocalLow/Halvern/Corvane/")},
                      [this](std::string_view, std::string_view m) { fatalMessages.emplace_back(m); });
    ASSERT_TRUE(collector->start());
  }

  template <typename Done>
  bool pump(Done&& done, std::chrono::milliseconds timeout = 10s) {
    return pumpUntil([&] { return collector->pass() == SimCollector::Pass::Handled; }, done, timeout);
  }

  void loadAirport(const std::string& icao) { state.facilityRequests.requestAirport(icao); }
  void loadTraffic(const std::string& icao) { state.facilityRequests.requestTraffic(icao); }
  // Runs passes until the next "FacilitiesDataReady" and takes it, as "GetFacilitiesData" does.
  bool harvested() {
    std::optional<std::string> ready;
    pump([&] { return (ready = state.facilityRequests.takeReadyMessage()).has_value(); });
    return ready == "FacilitiesDataReady";
  }

  std::vector<simhost::CallRecord> callsOf(const std::string& function, std::uint32_t client = 0) {
    std::vector<simhost::CallRecord> out;
    for (auto& c : host.calls()) {
      if (c.function == function && (client == 0 || c.client == client)) out.push_back(c);
    }
    return out;
  }

  std::filesystem::path generated(const std::string& name) const {
    return profile / "AppData/LocalLow/Halvern/Corvane/GeneratedAirports" / name;
  }
  std::string read(const std::filesystem::path& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  LogCapture log;
  simhost::SimHost host{hostOptions()};
  BridgeState state;
  std::filesystem::path profile;
  std::vector<std::string> fatalMessages;
  std::optional<SimCollector> collector;
};

TEST_F(HarvestTest, FullAirportRegistersItsDefinitionOnceAndRequestsWithAnEmptyRegion) {
  loadAirport("KCVR");
  ASSERT_TRUE(harvested());
  const auto fields = callsOf("SimConnect_AddToFacilityDefinition");
  ASSERT_EQ(fields.size(), 309U);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(fields[i].arg("definition"), "444");
    EXPECT_EQ(fields[i].arg("field"), fullAirportFields()[i]);
    EXPECT_EQ(fields[i].exception, 0U) << fields[i].toString();
  }
  auto requests = callsOf("SimConnect_RequestFacilityData");
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].arg("definition"), "444");
  EXPECT_EQ(requests[0].arg("request"), "1");
  EXPECT_EQ(requests[0].arg("icao"), "KCVR");
  EXPECT_EQ(requests[0].arg("region"), "");
  EXPECT_GT(requests[0].sequence, fields.back().sequence);
  EXPECT_FALSE(state.facilityRequests.requestPending());

  const auto file = nlohmann::json::parse(read(generated("KCVR.json")));
  EXPECT_EQ(file["icaoId"], "KCVR");
  EXPECT_FALSE(file["runways"].empty());
  ASSERT_TRUE(collector->facilities().lastReply());
  EXPECT_GT(collector->facilities().lastReply()->records, 10U);

  // The next request on this connection goes out without registering again.
  loadAirport("SYN1");
  ASSERT_TRUE(harvested());
  EXPECT_EQ(callsOf("SimConnect_AddToFacilityDefinition").size(), 309U);
  requests = callsOf("SimConnect_RequestFacilityData");
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[1].arg("request"), "2");
  EXPECT_EQ(nlohmann::json::parse(read(generated("SYN1.json")))["icaoId"], "SYN1");
  EXPECT_FALSE(state.facilityRequests.takeReadyMessage()) << "each reply is announced once";
  EXPECT_TRUE(fatalMessages.empty());
}

TEST_F(HarvestTest, EveryNewConnectionRegistersTheDefinitionAgain) {
  loadAirport("KCVR");
  ASSERT_TRUE(harvested());
  collector.reset();
  ASSERT_TRUE(host.waitForClients(0));
  startCollector(7);
  loadAirport("KCVR");
  ASSERT_TRUE(harvested());
  std::map<std::uint32_t, std::size_t> fieldsByClient;
  for (const auto& c : callsOf("SimConnect_AddToFacilityDefinition")) ++fieldsByClient[c.client];
  ASSERT_EQ(fieldsByClient.size(), 2U);
  for (const auto& [client, count] : fieldsByClient) EXPECT_EQ(count, 309U) << client;
  EXPECT_EQ(callsOf("SimConnect_RequestFacilityData").back().arg("request"), "7");
}

TEST_F(HarvestTest, TrafficRequestsGoOutOneAtATimeLastInFirstOut) {
  loadTraffic("KCVR");
  loadTraffic("SYN1");
  collector->pass();
  ASSERT_TRUE(host.waitForCall([](const auto& c) { return c.function == "SimConnect_RequestFacilityData"; }));
  auto requests = callsOf("SimConnect_RequestFacilityData");
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].arg("icao"), "SYN1");
  EXPECT_EQ(requests[0].arg("definition"), "333");
  EXPECT_TRUE(collector->facilities().trafficRequestInFlight());
  EXPECT_EQ(state.facilityRequests.trafficIcaoQueue(), std::vector<std::string>{"KCVR"});

  ASSERT_TRUE(harvested());
  EXPECT_TRUE(std::filesystem::exists(generated("SYN1.traffic.json")));
  EXPECT_FALSE(std::filesystem::exists(generated("KCVR.traffic.json")));
  ASSERT_TRUE(harvested());
  EXPECT_TRUE(std::filesystem::exists(generated("KCVR.traffic.json")));
  requests = callsOf("SimConnect_RequestFacilityData");
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[1].arg("icao"), "KCVR");
  EXPECT_EQ(requests[1].arg("request"), "2");
  EXPECT_FALSE(collector->facilities().trafficRequestInFlight());
  EXPECT_FALSE(state.facilityRequests.requestPending());

  const auto fields = callsOf("SimConnect_AddToFacilityDefinition");
  ASSERT_EQ(fields.size(), 246U) << "registered once, before the first traffic request";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(fields[i].arg("definition"), "333");
    EXPECT_EQ(fields[i].arg("field"), trafficFields()[i]);
    EXPECT_EQ(fields[i].exception, 0U) << fields[i].toString();
  }
  const auto traffic = nlohmann::json::parse(read(generated("KCVR.traffic.json")));
  EXPECT_TRUE(traffic.is_object());
}

TEST_F(HarvestTest, TrafficCommandWhileOneIsInFlightAsksForTheStoredAirport) {
  loadTraffic("SYN1");
  collector->pass();
  ASSERT_TRUE(collector->facilities().trafficRequestInFlight());
  loadTraffic("KCVR");
  collector->pass();
  ASSERT_TRUE(host.waitForCall([](const auto& c) {
    return c.function == "SimConnect_RequestFacilityData" && c.arg("definition") == "444";
  }));
  auto requests = callsOf("SimConnect_RequestFacilityData");
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[1].arg("definition"), "444");
  EXPECT_EQ(requests[1].arg("icao"), "") << "no full-airport command yet: the empty ICAO";
  EXPECT_EQ(state.facilityRequests.trafficIcaoQueue(), std::vector<std::string>{"KCVR"});
  // The queued traffic airport still goes out once the reply in flight has ended.
  ASSERT_TRUE(pump([&] { return std::filesystem::exists(generated("KCVR.traffic.json")); }));
  requests = callsOf("SimConnect_RequestFacilityData");
  ASSERT_EQ(requests.size(), 3U);
  EXPECT_EQ(requests[2].arg("icao"), "KCVR");
  EXPECT_EQ(requests[2].arg("definition"), "333");
}

TEST_F(HarvestTest, RequestIdentifierWrapsToZero) {
  collector.reset();
  ASSERT_TRUE(host.waitForClients(0));
  startCollector(4294967294U);
  loadAirport("KCVR");
  ASSERT_TRUE(harvested());
  loadAirport("KCVR");
  ASSERT_TRUE(harvested());
  const auto requests = callsOf("SimConnect_RequestFacilityData");
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[0].arg("request"), "4294967294");
  EXPECT_EQ(requests[1].arg("request"), "0");
  EXPECT_EQ(collector->facilities().requestId(), 1U);
}

TEST_F(HarvestTest, UnknownAirportWritesAnEmptyObjectToUnknownJson) {
  loadAirport("QQQQ");
  ASSERT_TRUE(harvested());
  EXPECT_EQ(read(generated("Unknown.json")), "{}");
}

TEST_F(HarvestTest, IcaoTextsTheLinkCannotSendAreDroppedAndTheBridgeGoesOn) {
  using namespace std::string_literals;
  loadAirport("KC\0VR"s);
  collector->pass();
  EXPECT_FALSE(state.facilityRequests.requestPending());
  EXPECT_TRUE(log.contains("UnexpectedError(\"failed to create CString\")"));
  EXPECT_TRUE(callsOf("SimConnect_RequestFacilityData").empty());

  // A bad traffic ICAO does not hold up the one queued before it.
  loadTraffic("KCVR");
  loadTraffic("SY\0N1"s);
  ASSERT_TRUE(harvested());
  EXPECT_TRUE(std::filesystem::exists(generated("KCVR.traffic.json")));
  const auto requests = callsOf("SimConnect_RequestFacilityData");
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].arg("icao"), "KCVR");
  EXPECT_TRUE(fatalMessages.empty());
}

}  // namespace
}  // namespace aerohub
