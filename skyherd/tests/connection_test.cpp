// Opening, registering, closing and the dispatcher's handling of connection-level messages, against
// the simulator stand-in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "simconnect_api.h"
#include "support/host_fixture.h"

namespace skyherd::test {
namespace {

using ::testing::ElementsAreArray;

// Follows a connection through its life, open, refused requests, quit, crash, close and reopen,
// and checks what goes out and what the library keeps. Most tests take a mark, call exports, and
// then read the simulator's record of the calls made since that mark, so earlier traffic does not
// count. Getters return what is already stored and send a request for more, so a test has to
// settle or pump before it expects a fresh value. The last test does without the fixture and
// points the library at an address where no simulator answers.
class ConnectionTest : public HostFixture {};

// Client event ids in the order they are mapped, with the simulator events behind them.
const std::vector<std::pair<int, std::string>> kMappedEvents = {
    {0, "FREEZE_LATITUDE_LONGITUDE_SET"},
    {1, "FREEZE_ALTITUDE_SET"},
    {2, "FREEZE_ATTITUDE_SET"},
    {3, "ENGINE_AUTO_SHUTDOWN"},
    {4, "ENGINE_AUTO_START"},
    {29, "NAV_LIGHTS_SET"},
    {30, "LANDING_LIGHTS_SET"},
    {31, "TAXI_LIGHTS_SET"},
    {32, "BEACON_LIGHTS_SET"},
    {33, "STROBES_SET"},
    {5, "THROTTLE_CUT"},
    {6, "THROTTLE_DECR"},
    {7, "THROTTLE_10"},
    {8, "THROTTLE_20"},
    {9, "THROTTLE_30"},
    {10, "THROTTLE_40"},
    {11, "THROTTLE_50"},
    {12, "THROTTLE_60"},
    {13, "THROTTLE_70"},
    {14, "THROTTLE_80"},
    {15, "THROTTLE_90"},
    {16, "THROTTLE_100"},
    {17, "SPOILERS_ON"},
    {18, "SPOILERS_OFF"},
    {27, "FLAPS_1"},
    {28, "FLAPS_UP"},
    {19, "GEAR_DOWN"},
    {20, "GEAR_UP"},
    {21, "BAROMETRIC"},
    {23, "COM1_RADIO_SWAP"},
    {22, "COM_STBY_RADIO_SET_HZ"},
    {24, "COM_RADIO_SET_HZ"},
    {26, "COM2_RADIO_SWAP"},
    {25, "COM2_STBY_RADIO_SET_HZ"},
    {34, "XPNDR_SET"},
    {35, "XPNDR_IDENT_ON"},
    {36, "EXTERNAL_SYSTEM_SET"},
    {37, "EXTERNAL_SYSTEM_TOGGLE"},
};

// Definitions in the order they are added, with their datum counts.
const std::vector<std::pair<std::string, int>> kDefinitions = {
    {"7", 1},   {"8", 1},   {"9", 1},  {"10", 1}, {"1", 3},  {"2", 4},    {"4", 7},
    {"17", 29}, {"18", 3},  {"5", 6},  {"6", 6},  {"16", 2}, {"1002", 1}, {"11", 1},
    {"13", 1},  {"12", 31}, {"14", 1}, {"15", 1}, {"19", 1}, {"20", 1},   {"21", 1},
    {"22", 5},  {"23", 3},  {"29", 1}, {"30", 1}, {"31", 1}, {"27", 1},   {"28", 1},
};

// Joins name, unit and type with bars so that one string compares all three. A datum without a
// unit leaves the middle empty, as in "Initial Position||12".
std::string datum(const simhost::CallRecord& call) {
  return call.arg("datum") + "|" + call.arg("unit") + "|" + call.arg("type");
}

TEST_F(ConnectionTest, OpenRegistersTheCatalogueInOrderAndTheSimulatorAcceptsAllOfIt) {
  open();
  const auto sent = sentSince(0);

  std::vector<std::pair<int, std::string>> mapped;
  std::vector<std::pair<std::string, int>> definitions;
  std::map<std::string, std::vector<std::string>> datums;
  std::vector<std::string> groups;
  for (const auto& call : sent) {
    // Each recorded call carries the exception the simulator raised for it; a send that returned
    // success can still be refused, so this is where acceptance shows.
    EXPECT_EQ(call.exception, 0u) << call.toString();
    if (call.function == "SimConnect_MapClientEventToSimEvent") {
      mapped.emplace_back(std::stoi(call.arg("event_id")), call.arg("event"));
    } else if (call.function == "SimConnect_AddToDataDefinition") {
      // With an epsilon of zero the smallest change of a value counts as a change, which matters
      // to the standing requests that ask for changed values only.
      EXPECT_EQ(call.arg("epsilon"), "0");
      EXPECT_EQ(call.arg("datum_id"), "4294967295");
      const std::string id = call.arg("definition");
      // A new entry starts when the id differs from the previous one, so a definition's datums
      // must be added without a break. Three adds to "1" in a row give {"1", 3}; with another
      // definition between them "1" would appear twice and the comparison with kDefinitions would
      // fail.
      if (definitions.empty() || definitions.back().first != id) definitions.emplace_back(id, 0);
      ++definitions.back().second;
      datums[id].push_back(datum(call));
    } else if (call.function == "SimConnect_AddClientEventToNotificationGroup") {
      // Group, event and maskable flag in one string, so the check below also fixes the order of
      // the two events.
      groups.push_back(call.arg("group") + ":" + call.arg("event") + ":" + call.arg("maskable"));
    }
  }
  EXPECT_EQ(sent.front().function, "SimConnect_Open");
  EXPECT_THAT(mapped, ElementsAreArray(kMappedEvents));
  EXPECT_THAT(definitions, ElementsAreArray(kDefinitions));
  EXPECT_THAT(groups, ElementsAreArray({"1008:EXTERNAL_SYSTEM_SET:0", "1008:EXTERNAL_SYSTEM_TOGGLE:0"}));
  // The group comes after every mapping and definition; definition 0 waits for its own export.
  EXPECT_EQ(sent.back().function, "SimConnect_AddClientEventToNotificationGroup");
  // contains looks without inserting, while the operator[] used below creates an empty entry for
  // an unknown id.
  EXPECT_FALSE(datums.contains("0"));

  // Spot checks of units and types where the tables differ from the obvious.
  EXPECT_THAT(datums["22"],
              ElementsAreArray({"ATC TYPE||6", "ATC ID||6", "ATC HEAVY|Bool|1", "ATC MODEL||6", "TITLE||9"}));
  EXPECT_THAT(datums["16"], ElementsAreArray({"TRANSPONDER CODE:1||1", "TRANSPONDER STATE:1||1"}));
  EXPECT_EQ(datums["17"][9], "COM ACTIVE FREQUENCY:1|Mhz|4");
  EXPECT_EQ(datums["17"][11], "COM VOLUME:1||3");
  EXPECT_EQ(datums["17"][15], "TRANSPONDER CODE:1||4");
  // Indexes count from zero, so 28 is the last of the 29 datums of definition 17, and 30 below is
  // the last of the 31 of definition 12.
  EXPECT_EQ(datums["17"][28], "ABSOLUTE TIME|seconds|3");
  EXPECT_EQ(datums["12"][30], "TURB ENG JET THRUST:4|pounds|3");
  EXPECT_THAT(datums["28"], ElementsAreArray({"L:FSDT_GSX_PUSHBACK_STATUS||3"}));
  EXPECT_THAT(datums["1002"], ElementsAreArray({"AI TRAFFIC ASSIGNED PARKING||7"}));
  EXPECT_THAT(datums["21"], ElementsAreArray({"ATC ID||5"}));
}

TEST_F(ConnectionTest, OpenWhileOpenKeepsTheConnectionAndSendsNothing) {
  open();
  const auto before = mark();
  EXPECT_EQ(api().openSimConnect(), 0);
  EXPECT_TRUE(sentSince(before).empty());
  // Counts connections on the simulator's side, where a second one opened by mistake would show.
  EXPECT_EQ(host().clients().size(), 1u);
}

TEST_F(ConnectionTest, CloseReportsWhetherAConnectionWasOpen) {
  EXPECT_EQ(api().closeSimConnect(), -1);
  open();
  EXPECT_EQ(api().closeSimConnect(), 0);
  // The simulator handles the close in its own time, so the test waits for the record instead of
  // reading it at once.
  EXPECT_TRUE(host().waitForCall([](const simhost::CallRecord& call) {
    return call.function == "SimConnect_Close" && call.clientName == kClientName;
  }));
  EXPECT_EQ(api().closeSimConnect(), -1);
  EXPECT_EQ(api().getNextDispatch(), -1);
}

TEST_F(ConnectionTest, DispatchWithoutConnectionOrWithEmptyQueueTakesNothing) {
  EXPECT_EQ(api().getNextDispatch(), -1);
  open();
  // An open connection with nothing queued gives the same -1 as no connection at all; a caller
  // cannot tell the two apart by this result.
  EXPECT_EQ(api().getNextDispatch(), -1);
  EXPECT_EQ(api().gsxGetMenuStateUpdate(), 1);  // still the value it had at load
}

TEST_F(ConnectionTest, RegisterDataDefinitionAddsTheInitialPositionToTheCurrentConnection) {
  // The failed call must not count as the one registration: the call after open() still has to
  // send the datum.
  EXPECT_EQ(api().registerDataDefinition(), -1);
  open();
  const auto before = mark();
  EXPECT_EQ(api().registerDataDefinition(), 0);
  const auto sent = sentSince(before);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].function, "SimConnect_AddToDataDefinition");
  EXPECT_EQ(sent[0].arg("definition"), "0");
  EXPECT_EQ(datum(sent[0]), "Initial Position||12");
  EXPECT_EQ(sent[0].exception, 0u);

  // Once per connection: a second datum would break every ground move.
  auto again = mark();
  EXPECT_EQ(api().registerDataDefinition(), 0);
  EXPECT_TRUE(sentSince(again).empty());

  ASSERT_EQ(api().closeSimConnect(), 0);
  ASSERT_EQ(api().openSimConnect(), 0);
  // Lets the new connection's catalogue calls reach the record before the mark; otherwise they
  // would be counted with the single datum expected below.
  settle();
  again = mark();
  EXPECT_EQ(api().registerDataDefinition(), 0);
  EXPECT_EQ(sentSince(again).size(), 1u);
}

TEST_F(ConnectionTest, ExceptionsAreTakenAndChangeNothing) {
  open();
  const std::uint32_t object = createAircraft(3);
  // The first call finds no sample and serves to send the request; the second, after settling,
  // returns the stored answer.
  api().getPlaneAlt(static_cast<std::int32_t>(object));
  settle();
  const double altitude = api().getPlaneAlt(static_cast<std::int32_t>(object));
  // Rules out -1.0, the value for an object without a sample, so that the last comparison of the
  // test means something.
  ASSERT_GT(altitude, 2000.0);

  // A refused request: its answer never comes, the cache stays.
  const auto before = mark();
  api().getPlaneAlt(987654);
  ASSERT_TRUE(waitForSent(before, [](const simhost::CallRecord& call) { return call.exception != 0; }));
  host().raiseException(0, SIMCONNECT_EXCEPTION_ERROR);
  settle();
  // Still the value for an object without a sample: the refusal stored nothing under this id.
  EXPECT_EQ(api().getPlaneAlt(987654), -1.0);
  EXPECT_EQ(api().getPlaneAlt(static_cast<std::int32_t>(object)), altitude);
}

TEST_F(ConnectionTest, AfterTheSimulatorQuitsTheConnectionCountsAsClosed) {
  open();
  host().quit();
  ASSERT_TRUE(host().waitUntilQuit(5s));
  // Only the quit message is left to take; the take after it finds the connection gone.
  EXPECT_TRUE(pumpUntil([&] { return lastResult() == 0; }));
  // The condition is never true, so this keeps taking messages for the full 200 ms; its result is
  // of no interest, only the last take's is.
  pumpUntil([] { return false; }, 200ms);
  EXPECT_EQ(lastResult(), -1);
  // The sending exports report 1 for "not sent", unlike open and close, which report -1.
  EXPECT_EQ(api().setGearUp(1), 1);
  EXPECT_EQ(api().closeSimConnect(), -1) << "already closed";
  EXPECT_EQ(api().openSimConnect(), -1) << "a new connection, and no simulator to take it";
}

// A simulator that crashed (its connections reset, no quit message) leaves a closed connection
// behind: openSimConnect opens and registers a new one without closeSimConnect first.
TEST_F(ConnectionTest, AfterTheSimulatorCrashesOpenSimConnectOpensANewConnection) {
  open();
  const std::uint32_t object = createAircraft(5);
  ASSERT_NE(object, 0U);
  ASSERT_EQ(host().dropClients(), 1U);
  // No message announces the loss, so the library has to meet it while taking messages. The result
  // stays -1 and never passes through the 0 that a quit message gives.
  pumpUntil([] { return false; }, 200ms);
  EXPECT_EQ(lastResult(), -1);
  EXPECT_EQ(api().getNextDispatch(), -1);

  const auto reopened = mark();
  ASSERT_EQ(api().openSimConnect(), 0);
  ASSERT_TRUE(host().waitForClients(1));
  settle();
  int mappings = 0;
  int definitions = 0;
  for (const auto& call : sentSince(reopened)) {
    // The comparison adds 1 when true and 0 when false.
    mappings += call.function == "SimConnect_MapClientEventToSimEvent";
    definitions += call.function == "SimConnect_AddToDataDefinition";
  }
  // One mapping per row of kMappedEvents, client ids 0 to 37; adding an event to the catalogue
  // changes this number here and in the reopen test.
  EXPECT_EQ(mappings, 38) << "the catalogue is registered on the new connection";
  EXPECT_GT(definitions, 0);
  EXPECT_EQ(host().clients().size(), 1U);
  EXPECT_EQ(api().setGearUp(1), 0) << "requests go out on the new connection";
  EXPECT_NE(createAircraft(6), 0U) << "and AI aircraft are placed";
}

TEST_F(ConnectionTest, CachesSurviveCloseAndReopenAndTheCatalogueIsRegisteredAgain) {
  open();
  const std::uint32_t object = createAircraft(5);
  const auto id = static_cast<std::int32_t>(object);
  // These first calls are made for their requests; the values compared later are read after the
  // answers have been taken.
  api().getTrafficData(id);
  api().getGroundAlt(id);
  api().getAircraftData();
  api().enumerateSimObjectsAndLiveries(9);
  settle();
  // The enumeration is answered in parts, so the test pumps until the list is marked complete.
  ASSERT_TRUE(pumpUntil([&] { return api().isEnumerationComplete() == 1; }));
  const TrafficData traffic = api().getTrafficData(id);
  const double clearance = api().getGroundAlt(id);
  const OwnAircraftData own = api().getAircraftData();
  // Both samples must differ from their load values, or the comparisons after reopening would also
  // pass on a cache that was emptied.
  ASSERT_GT(traffic.plane_altitude, 2000.0);
  ASSERT_NE(own.latitude, 0.0);

  ASSERT_EQ(api().closeSimConnect(), 0);
  const auto reopened = mark();
  ASSERT_EQ(api().openSimConnect(), 0);
  settle();
  // The simulator removed the object with the old connection; its samples stay until removeAircraft.
  EXPECT_EQ(api().getTrafficData(id).plane_altitude, traffic.plane_altitude);
  EXPECT_EQ(api().getGroundAlt(id), clearance);
  EXPECT_EQ(api().getAircraftData().latitude, own.latitude);
  EXPECT_EQ(api().isEnumerationComplete(), 1);
  // Names are stored in lower case and the argument is lowered before the lookup, so the case of
  // the query does not matter. The list is still filled because reopening does not start a new
  // enumeration.
  EXPECT_EQ(api().isLiveryPresent("house"), 1);

  int mappings = 0;
  for (const auto& call : sentSince(reopened))
    mappings += call.function == "SimConnect_MapClientEventToSimEvent";
  EXPECT_EQ(mappings, 38);
}

// Without a simulator every export reports its failure value, and the getters their load values.
TEST(ConnectionWithoutSimulator, EveryExportReportsItsFailureValue) {
  ::setenv("SIMCONNECT_HOST", "127.0.0.1:1", 1);  // nothing listens there
  // Loaded after the variable is set, so the open below cannot reach a simulator named by an
  // earlier value.
  SkyherdApi api(libraryPath());
  EXPECT_EQ(api.openSimConnect(), -1);
  EXPECT_EQ(api.closeSimConnect(), -1);
  EXPECT_EQ(api.getNextDispatch(), -1);
  EXPECT_EQ(api.registerDataDefinition(), -1);
  EXPECT_EQ(api.injectAircraft(1, kJet, "N1", 0, 0, 0, 0, 0, 0, 0, 1), -1);
  EXPECT_EQ(api.injectAircraft2024(1, kJet, "House", "N1", 0, 0, 0, 0, 0, 0, 0, 1), -1);
  EXPECT_EQ(api.injectObject(1, "Fuel Truck", 0, 0, 0), -1);
  EXPECT_EQ(api.injectStaticAircraft(1, kJet, "N1", "KCVR"), -1);
  // From here the exports that send to an object report 1 on failure, where those above report -1.
  EXPECT_EQ(api.removeAircraft(101), 1);
  EXPECT_EQ(api.setNavLights(101, 1), 1);
  EXPECT_EQ(api.setThrottle(101, 50), 1);
  EXPECT_EQ(api.setFreezeAIControl(101, 1), 1);
  EXPECT_EQ(api.setEngineStartup(101), 1);
  EXPECT_EQ(api.updateAircraft(101, 1, 2, 3, 4, 5, 6, 7), 1);
  EXPECT_EQ(api.updateAircraftGround(101, 1, 2, 3, 4), 1);
  EXPECT_EQ(api.setTrafficCallsign(101, "ABC"), 1);
  EXPECT_EQ(api.setEngineState(101, 1, 1), 1);
  EXPECT_EQ(api.setEngineState(0, 1, 1), 0);  // the user's aircraft is never sent to
  EXPECT_EQ(api.updateCom1withSwap(121'500'000), 1);
  EXPECT_EQ(api.updateCom1Direct(121'500'000, 118'300'000), 1);
  EXPECT_EQ(api.updateCom1A380(121'500'000), 1);
  EXPECT_EQ(api.updateCom2MSFS2020(121'500'000), 1);
  // Four decimal digits, which pack to 0x7000, so it is the lack of a connection that fails the
  // call and not the code.
  EXPECT_EQ(api.updateXPNDR(0, "7000", 1), 1);
  EXPECT_EQ(api.setBaro(0), 1);
  EXPECT_EQ(api.gsxSetRemoteControl(1.0f), 1);
  EXPECT_EQ(api.gsxSetMenuOpen(1.0f), 1);
  EXPECT_EQ(api.gsxSetMenuChoice(2.0f), 1);
  // The list is emptied and its completion flag cleared before the connection is checked, so even
  // this failed call leaves the enumeration incomplete.
  EXPECT_EQ(api.enumerateSimObjectsAndLiveries(1), -1);
  EXPECT_EQ(api.isEnumerationComplete(), 0);
  // Creation request 1 belongs to slot 0, and an empty slot holds 0.
  EXPECT_EQ(api.getRegisteredObjectId(1), 0);
  // The altitude getters mark a missing sample with -1.0, while the traffic sample below comes
  // back zeroed.
  EXPECT_EQ(api.getGroundAlt(101), -1.0);
  EXPECT_EQ(api.getPlaneAlt(101), -1.0);
  EXPECT_EQ(api.getTrafficData(101).ground_velocity, 0.0);
  EXPECT_EQ(api.gsxGetPushbackStatus(), 0.0f);
  const OwnAircraftData own = api.getAircraftData();
  const auto* bytes = reinterpret_cast<const unsigned char*>(&own);
  // Comparing bytes covers every field of the struct without naming it, including fields added
  // later; a floating-point 0.0 is all zero bits too.
  EXPECT_TRUE(std::all_of(bytes, bytes + sizeof own, [](unsigned char b) { return b == 0; }));
}

}  // namespace
}  // namespace skyherd::test
