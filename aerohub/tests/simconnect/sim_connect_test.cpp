// The link layer against the simulator stand-in: what reaches the simulator, and what comes back.
#include <gtest/gtest.h>

#include "sim_types/facility_record.h"
#include "simconnect/sim_connect.h"
#include "simconnect_limits.h"
#include "support/sim_host_helpers.h"

namespace aerohub {
namespace {

using namespace std::chrono_literals;
using testing::deadAddress;
using testing::manualHost;
using testing::useHost;

// The next notification, polled until it comes.
std::optional<Notification> nextNotification(SimConnect& link) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < deadline) {
    auto next = link.getNextDispatch();
    if (next && next.value()) return next.value();
    std::this_thread::sleep_for(1ms);
  }
  return std::nullopt;
}

// The next error, taking the notifications before it; nothing when none came in time.
std::optional<SimConnectError> nextError(SimConnect& link) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < deadline) {
    auto next = link.getNextDispatch();
    if (!next) return next.error();
  }
  return std::nullopt;
}

TEST(SimConnectLink, OpensAsTheNamedClientAndClosesOnDestruction) {
  simhost::SimHost host(manualHost());
  useHost(host.address());
  {
    auto link = SimConnect::open("Corvane", facilityKindName);
    ASSERT_TRUE(link) << link.error().toString();
    auto open = nextNotification(link.value());
    ASSERT_TRUE(open);
    EXPECT_TRUE(std::holds_alternative<notification::Open>(*open));
    ASSERT_TRUE(host.waitForClients(1));
    EXPECT_EQ(host.clients().front().name, "Corvane");
  }
  ASSERT_TRUE(host.waitForClients(0));
}

TEST(SimConnectLink, OpenFailsWithTheResultWhenNoSimulatorRuns) {
  useHost(deadAddress());
  auto link = SimConnect::open("Corvane", facilityKindName);
  ASSERT_FALSE(link);
  EXPECT_EQ(link.error(), SimConnectError::callFailed(E_FAIL));
  EXPECT_EQ(link.error().toString(), "SimConnectError(-2147467259)");
}

TEST(SimConnectLink, TextsWithANulByteFailBeforeAnyCall) {
  using namespace std::string_view_literals;
  simhost::SimHost host(manualHost());
  useHost(host.address());
  const auto cstringError = SimConnectError::unexpected("failed to create CString");

  auto refused = SimConnect::open("Cor\0vane"sv, facilityKindName);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), cstringError);
  EXPECT_FALSE(host.waitForClients(1, 100ms)) << "nothing was opened";

  auto link = SimConnect::open("Corvane", facilityKindName);
  ASSERT_TRUE(link);
  ASSERT_TRUE(host.waitForClients(1));
  EXPECT_EQ(link.value().addDataVariable(7, "PLANE\0 LATITUDE"sv, "degrees", DataType::Float64).error(),
            cstringError);
  EXPECT_EQ(link.value().addDataVariable(7, "PLANE LATITUDE", "deg\0rees"sv, DataType::Float64).error(),
            cstringError);
  EXPECT_EQ(link.value().addFacilityField(444, "OPEN\0AIRPORT"sv).error(), cstringError);
  EXPECT_EQ(link.value().requestFacilityData(444, 1, "KC\0VR"sv).error(), cstringError);
  // A call that goes through afterwards is the only one the simulator saw besides the open.
  ASSERT_TRUE(link.value().addFacilityField(444, "OPEN AIRPORT"));
  ASSERT_TRUE(
      host.waitForCall([](const auto& c) { return c.function == "SimConnect_AddToFacilityDefinition"; }));
  const auto calls = host.calls();
  ASSERT_EQ(calls.size(), 2U);
  EXPECT_EQ(calls[0].function, "SimConnect_Open");
  EXPECT_EQ(calls[1].arg("field"), "OPEN AIRPORT");
}

TEST(SimConnectLink, CallsCarryTheLayerValues) {
  simhost::SimHost host(manualHost());
  useHost(host.address());
  auto opened = SimConnect::open("Corvane", facilityKindName);
  ASSERT_TRUE(opened);
  SimConnect& link = opened.value();

  struct TypeCase {
    DataType type;
    std::string_view variable;
    std::string_view unit;
    std::string datumType;
  };
  const TypeCase types[] = {{DataType::Float64, "PLANE LATITUDE", "degrees", "4"},
                            {DataType::Int32, "CAMERA STATE", "", "1"},
                            {DataType::Bool, "SIM ON GROUND", "", "1"},
                            {DataType::String, "ATC TYPE", "", "9"}};
  for (const auto& t : types) ASSERT_TRUE(link.addDataVariable(40, t.variable, t.unit, t.type));
  const std::pair<Period, std::string> periods[] = {
      {Period::Once, "1"}, {Period::VisualFrame, "2"}, {Period::SimFrame, "3"}, {Period::Second, "4"}};
  std::uint32_t request = 60;
  for (const auto& [period, value] : periods)
    ASSERT_TRUE(link.requestObjectData(request++, 40, 0, period, 1, 9));
  ASSERT_TRUE(link.addFacilityField(41, "OPEN AIRPORT"));
  ASSERT_TRUE(link.addFacilityField(41, "ICAO"));
  ASSERT_TRUE(link.addFacilityField(41, "CLOSE AIRPORT"));
  ASSERT_TRUE(link.requestFacilityData(41, 77, "KCVR"));
  ASSERT_TRUE(host.waitForCallCount(1 + 4 + 4 + 3 + 1));

  const auto calls = host.calls();
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& c = calls[1 + i];
    EXPECT_EQ(c.function, "SimConnect_AddToDataDefinition");
    EXPECT_EQ(c.arg("definition"), "40");
    EXPECT_EQ(c.arg("datum"), types[i].variable);
    EXPECT_EQ(c.arg("unit"), types[i].unit);
    EXPECT_EQ(c.arg("type"), types[i].datumType);
    EXPECT_EQ(c.arg("datum_id"), "4294967295");
    EXPECT_EQ(std::stod(c.arg("epsilon")), 0.0);
    EXPECT_EQ(c.exception, 0U) << c.toString();
  }
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& c = calls[5 + i];
    EXPECT_EQ(c.function, "SimConnect_RequestDataOnSimObject");
    EXPECT_EQ(c.arg("request"), std::to_string(60 + i));
    EXPECT_EQ(c.arg("object"), "0");
    EXPECT_EQ(c.arg("period"), periods[i].second);
    EXPECT_EQ(c.arg("flags"), "1");
    EXPECT_EQ(c.arg("origin"), "0");
    EXPECT_EQ(c.arg("interval"), "9");
    EXPECT_EQ(c.arg("limit"), "0");
  }
  const auto& facility = calls[12];
  EXPECT_EQ(facility.function, "SimConnect_RequestFacilityData");
  EXPECT_EQ(facility.arg("definition"), "41");
  EXPECT_EQ(facility.arg("request"), "77");
  EXPECT_EQ(facility.arg("icao"), "KCVR");
  EXPECT_EQ(facility.arg("region"), "");

  // The facility reply comes back as named records, then the end.
  std::vector<std::string> kinds;
  for (;;) {
    auto n = nextNotification(link);
    ASSERT_TRUE(n);
    if (std::holds_alternative<notification::FacilityDataEnd>(*n)) break;
    if (const auto* record = std::get_if<notification::DataObject>(&*n)) kinds.emplace_back(record->kind);
  }
  EXPECT_EQ(kinds, std::vector<std::string>{"FacilityData"});
}

TEST(SimConnectLink, SimulatorExceptionsArriveAsErrorsAndQuitAsANotification) {
  simhost::SimHost host(manualHost());
  useHost(host.address());
  auto opened = SimConnect::open("Corvane", facilityKindName);
  ASSERT_TRUE(opened);
  SimConnect& link = opened.value();
  ASSERT_TRUE(nextNotification(link));  // open
  ASSERT_TRUE(link.addDataVariable(1, "PLANE LATTITUDE", "degrees", DataType::Float64));
  const auto error = nextError(link);
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, SimConnectError::exception(SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED));

  host.quit();
  auto quit = nextNotification(link);
  ASSERT_TRUE(quit);
  EXPECT_TRUE(std::holds_alternative<notification::Quit>(*quit));
  ASSERT_TRUE(host.waitUntilQuit(5s));
}

// "No message" and "the connection is gone" are told apart, and how the simulator went with them.
TEST(SimConnectLink, AGoneConnectionIsAnErrorThatSaysHowTheSimulatorWent) {
  struct Case {
    const char* what;
    void (*end)(simhost::SimHost&);
    std::int32_t result;
  };
  const Case cases[] = {
      {"quit", [](simhost::SimHost& host) { host.quit(); }, simconnect::kStatusPipeDisconnected},
      {"crashed", [](simhost::SimHost& host) { host.dropClients(); }, simconnect::kStatusPipeBroken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    simhost::SimHost host(manualHost());
    useHost(host.address());
    auto opened = SimConnect::open("Corvane", facilityKindName);
    ASSERT_TRUE(opened);
    SimConnect& link = opened.value();
    ASSERT_TRUE(nextNotification(link));  // open
    auto quiet = link.getNextDispatch();
    ASSERT_TRUE(quiet) << "nothing waiting is no message, not an error";
    EXPECT_FALSE(quiet.value());

    c.end(host);
    const auto error = nextError(link);
    ASSERT_TRUE(error) << "the loss was never reported";
    EXPECT_EQ(*error, SimConnectError::callFailed(c.result));
    EXPECT_TRUE(error->connectionGone());
    auto again = link.getNextDispatch();
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), *error);
    auto request = link.requestObjectData(1, 1, 0, Period::Once, 0, 0);
    ASSERT_FALSE(request);
    EXPECT_EQ(request.error(), *error);
  }
  EXPECT_FALSE(SimConnectError::callFailed(E_FAIL).connectionGone());
  EXPECT_FALSE(
      SimConnectError::exception(static_cast<std::uint32_t>(simconnect::kStatusPipeBroken)).connectionGone());
}

}  // namespace
}  // namespace aerohub
