// Driving an AI aircraft: the event and data exports, what they send and what reaches the object.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "support/host_fixture.h"

namespace skyherd::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives one AI aircraft through the event and data exports and checks both the recorded call and,
// in places, the value that reached the object. SetUp creates the aircraft and keeps its id;
// sent() runs an export and collects its calls, which eventsSent() and written() turn into strings
// to compare. The exports return 0 once a call went out and 1 when they refuse to send, so a
// refusal by the simulator shows only in the recorded exception.
class AiControlTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    open();
    id_ = static_cast<std::int32_t>(createAircraft(1));
    // An empty slot gives 0, which is also the id of the user's aircraft. Failing fatally here
    // keeps the test body from running against that.
    ASSERT_NE(id_, 0);
  }

  // Runs `call` (which must return 0) and returns what it sent.
  std::vector<simhost::CallRecord> sent(const std::function<std::int32_t()>& call) {
    const auto before = mark();
    EXPECT_EQ(call(), 0);
    auto calls = sentSince(before);
    // Since every recorded call must be free of exceptions, tests that expect the simulator to
    // refuse something take their own mark instead of going through this helper.
    for (const auto& c : calls) EXPECT_EQ(c.exception, 0u) << c.toString();
    return calls;
  }
  // Reduces the calls to strings of the form EVENT@object=data in sending order, so a matcher can
  // check name, target and data word together.
  std::vector<std::string> eventsSent(const std::function<std::int32_t()>& call) {
    return eventsOf(sent(call));
  }
  // The one data write `call` sent, as "definition: variable=value ...".
  std::string written(const std::function<std::int32_t()>& call) {
    const auto calls = sent(call);
    // The returned text matches no expected string, so the caller's comparison fails and says why.
    // Testing the size first keeps calls[0] from being read on an empty list.
    if (calls.size() != 1 || calls[0].function != "SimConnect_SetDataOnSimObject") return "not one write";
    EXPECT_EQ(calls[0].arg("object"), std::to_string(id_));
    EXPECT_EQ(calls[0].arg("flags"), "0");
    std::string out = calls[0].arg("definition") + ":";
    // The arguments before and including "size" describe the call, and those after it are the
    // variables. The flag turns on at "size", so forceAltitude with 1500 yields "14: PLANE ALT
    // ABOVE GROUND=1500".
    bool values = false;
    for (const auto& [name, value] : calls[0].args) {
      values = values || name == "size";
      if (values && name != "size") out.append(" ").append(name).append("=").append(value);
    }
    return out;
  }
  double number(const char* variable, const char* unit = "") {
    // A variable the object lacks becomes NaN, which compares unequal to everything and so fails
    // both EXPECT_EQ and EXPECT_NEAR.
    return host().getNumber(static_cast<std::uint32_t>(id_), variable, unit).value_or(NAN);
  }

  std::int32_t id_ = 0;
};

TEST_F(AiControlTest, EventExportsSendTheirEventAndDataWordToTheObject) {
  // The expected text leaves out the object id, which is not known until SetUp has run; the loop
  // inserts it.
  struct Case {
    const char* expected;
    std::function<std::int32_t(SkyherdApi&, std::int32_t)> call;
  };
  // Order matters for the readings after the loop: gear down follows gear up, shutdown follows
  // startup, and full throttle is the last throttle event. The taxi light case passes 2 to show
  // that a non-zero flag is sent as 1.
  const std::vector<Case> cases = {
      {"NAV_LIGHTS_SET=1", [](SkyherdApi& a, std::int32_t o) { return a.setNavLights(o, 1); }},
      {"LANDING_LIGHTS_SET=0", [](SkyherdApi& a, std::int32_t o) { return a.setLandingLights(o, 0); }},
      {"TAXI_LIGHTS_SET=1", [](SkyherdApi& a, std::int32_t o) { return a.setTaxiLights(o, 2); }},
      {"BEACON_LIGHTS_SET=1", [](SkyherdApi& a, std::int32_t o) { return a.setBeaconLights(o, 1); }},
      {"STROBES_SET=1", [](SkyherdApi& a, std::int32_t o) { return a.setStrobeLights(o, 1); }},
      {"GEAR_UP=1", [](SkyherdApi& a, std::int32_t o) { return a.setGearUp(o); }},
      {"GEAR_DOWN=1", [](SkyherdApi& a, std::int32_t o) { return a.setGearDown(o); }},
      {"SPOILERS_ON=1", [](SkyherdApi& a, std::int32_t o) { return a.setSpoilersOn(o); }},
      {"SPOILERS_OFF=1", [](SkyherdApi& a, std::int32_t o) { return a.setSpoilersOff(o); }},
      {"FLAPS_1=1", [](SkyherdApi& a, std::int32_t o) { return a.setFlaps(o); }},
      {"FLAPS_UP=1", [](SkyherdApi& a, std::int32_t o) { return a.retractFlaps(o); }},
      {"ENGINE_AUTO_START=1", [](SkyherdApi& a, std::int32_t o) { return a.setEngineStartup(o); }},
      {"ENGINE_AUTO_SHUTDOWN=1", [](SkyherdApi& a, std::int32_t o) { return a.setEngineShutdown(o); }},
      {"THROTTLE_10=1", [](SkyherdApi& a, std::int32_t o) { return a.setThrottle10(o); }},
      {"THROTTLE_40=1", [](SkyherdApi& a, std::int32_t o) { return a.setThrottle40(o); }},
      {"THROTTLE_90=1", [](SkyherdApi& a, std::int32_t o) { return a.setThrottle90(o); }},
      {"THROTTLE_100=1", [](SkyherdApi& a, std::int32_t o) { return a.setThrottle100(o); }},
      {"FREEZE_ALTITUDE_SET=1", [](SkyherdApi& a, std::int32_t o) { return a.setFreezeAIAltitude(o, 1); }},
      {"FREEZE_ATTITUDE_SET=0", [](SkyherdApi& a, std::int32_t o) { return a.setFreezeAIAttitude(o, 0); }},
  };
  for (const Case& c : cases) {
    const std::string expected = c.expected;
    const auto at = expected.find('=');
    // Splits at the equals sign and puts the id in between: for object 12, "GEAR_UP=1" becomes
    // "GEAR_UP@12=1".
    EXPECT_THAT(eventsSent([&] { return c.call(api(), id_); }),
                ElementsAre(expected.substr(0, at) + "@" + std::to_string(id_) + expected.substr(at)));
  }
  // The last of each pair reached the object.
  EXPECT_EQ(number("LIGHT NAV"), 1.0);
  EXPECT_EQ(number("LIGHT LANDING"), 0.0);
  EXPECT_EQ(number("GEAR HANDLE POSITION"), 1.0);
  // Engine start ran before engine shutdown in the table, hence 0; swapping those rows would turn
  // this into 1.
  EXPECT_EQ(number("GENERAL ENG COMBUSTION:1"), 0.0);
  EXPECT_EQ(number("GENERAL ENG THROTTLE LEVER POSITION:1"), 100.0);
}

TEST_F(AiControlTest, ThrottlePercentagesFallIntoBandsOfTen) {
  // A percentage goes up to the next multiple of ten and is held between 10 and 100: 11 gives 20,
  // 55 gives 60, 90 stays 90 and 91 gives 100. INT_MAX would overflow a rounding step that added
  // to the value before limiting it.
  const std::vector<std::pair<std::int32_t, std::string>> bands = {
      {10, "THROTTLE_10"}, {11, "THROTTLE_20"}, {20, "THROTTLE_20"},      {21, "THROTTLE_30"},
      {55, "THROTTLE_60"}, {90, "THROTTLE_90"}, {91, "THROTTLE_100"},     {250, "THROTTLE_100"},
      {-3, "THROTTLE_10"}, {0, "THROTTLE_10"},  {INT_MIN, "THROTTLE_10"}, {INT_MAX, "THROTTLE_100"},
  };
  for (const auto& [percent, event] : bands) {
    // The init capture hands the lambda an ordinary copy, because not every compiler can capture a
    // structured binding directly.
    EXPECT_THAT(eventsSent([&, percent = percent] { return api().setThrottle(id_, percent); }),
                ElementsAre(event + "@" + std::to_string(id_) + "=1"))
        << percent;
  }
}

TEST_F(AiControlTest, FreezeControlSendsTheAttitudeFreezeBeforeTheAltitudeFreeze) {
  const std::string at = "@" + std::to_string(id_);
  // ElementsAre compares the whole list, so the order is fixed and no position freeze may be sent
  // along with these two.
  EXPECT_THAT(eventsSent([&] { return api().setFreezeAIControl(id_, 1); }),
              ElementsAre("FREEZE_ATTITUDE_SET" + at + "=1", "FREEZE_ALTITUDE_SET" + at + "=1"));
  EXPECT_THAT(eventsSent([&] { return api().setFreezeAIControl(id_, 0); }),
              ElementsAre("FREEZE_ATTITUDE_SET" + at + "=0", "FREEZE_ALTITUDE_SET" + at + "=0"));
}

TEST_F(AiControlTest, DataExportsWriteTheirBlocksInDefinitionOrder) {
  // SimConnect matches a data block to its definition by position, so the values must be
  // rearranged from the parameter order. Here altitude 3500 comes first in the call but third in
  // the block, and bank -10 is written ahead of pitch 2.5.
  EXPECT_EQ(written([&] { return api().updateAircraft(id_, 3500, 42.63, -88.42, 270, 2.5, -10, 210); }),
            "4: PLANE LATITUDE=42.63 PLANE LONGITUDE=-88.42 PLANE ALTITUDE=3500 PLANE BANK DEGREES=-10 "
            "PLANE PITCH DEGREES=2.5 PLANE HEADING DEGREES TRUE=270 AIRSPEED INDICATED=210");
  EXPECT_NEAR(number("PLANE ALTITUDE", "feet"), 3500.0, 1e-6);
  EXPECT_NEAR(number("PLANE HEADING DEGREES TRUE", "degrees"), 270.0, 1e-9);

  // This ground move gives a height above ground, 8.5, instead of an altitude, and sets no bank.
  EXPECT_EQ(
      written([&] { return api().updateAircraftGroundAlternate(id_, 42.61, -88.43, 95, 12, 8.5, -0.5); }),
      "5: PLANE LATITUDE=42.61 PLANE LONGITUDE=-88.43 PLANE HEADING DEGREES TRUE=95 AIRSPEED INDICATED=12 "
      "PLANE ALT ABOVE GROUND=8.5 PLANE PITCH DEGREES=-0.5");
  EXPECT_EQ(written([&] { return api().updateEngines(id_, 61, 62, 81, 82, 40, 45); }),
            "6: TURB ENG N1:1=61 TURB ENG N1:2=62 TURB ENG N2:1=81 TURB ENG N2:2=82 "
            "GENERAL ENG THROTTLE LEVER POSITION:1=40 GENERAL ENG THROTTLE LEVER POSITION:2=45");
  // The first argument goes to the rudder and the second to the elevator, although the block holds
  // the elevator first. The third is written to both ailerons with the same sign.
  EXPECT_EQ(
      written([&] { return api().updateFlightControls(id_, 1.0f, 2.0f, 3.0f); }),
      "2: ELEVATOR DEFLECTION=2 RUDDER DEFLECTION=1 AILERON LEFT DEFLECTION=3 AILERON RIGHT DEFLECTION=3");
  EXPECT_EQ(written([&] { return api().forceGearDown(id_); }),
            "1: GEAR RIGHT POSITION=0 GEAR LEFT POSITION=0 GEAR CENTER POSITION=0");
  EXPECT_EQ(written([&] { return api().setReversersOn(id_); }), "11: TURB ENG JET THRUST:1=-2000");
  EXPECT_EQ(written([&] { return api().forceAltitude(id_, 1500); }), "14: PLANE ALT ABOVE GROUND=1500");
  EXPECT_EQ(written([&] { return api().forcePitch(id_, -3.5); }), "15: PLANE PITCH DEGREES=-3.5");
  // Any non-zero flag is written as 1, here from 7.
  EXPECT_EQ(written([&] { return api().setOnGround(id_, 7); }), "13: SIM ON GROUND=1");
  EXPECT_EQ(written([&] { return api().setOnGround(id_, 0); }), "13: SIM ON GROUND=0");
}

TEST_F(AiControlTest, NativeTrafficStateIsWrittenAsTheCallersRecord) {
  NativeTrafficState state{};
  state.trailing_edge_flaps_left = 25.0f;
  state.spoilers_right = 100.0f;
  // The record's arrays count engines from 0 and the simulator's variables from 1, so n1[2] must
  // arrive as TURB ENG N1:3.
  state.n1[2] = 55.5f;
  state.throttle[3] = 80.0f;
  state.light_nav = 1;
  state.light_strobe = 1;
  state.combustion[1] = 1;
  state.jet_thrust[3] = 1234.5f;
  const auto calls = sent([&] { return api().updateNativeTrafficState(id_, &state); });
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].arg("definition"), "12");
  // Definition 12 has 31 datums of 4 bytes each, 124 in all. Padding or a field added to the
  // record without its datum would shift the values that follow.
  EXPECT_EQ(calls[0].arg("size"), "124");
  EXPECT_EQ(calls[0].arg("TRAILING EDGE FLAPS LEFT PERCENT"), "25");
  EXPECT_EQ(calls[0].arg("SPOILERS RIGHT POSITION"), "100");
  EXPECT_EQ(calls[0].arg("TURB ENG N1:3"), "55.5");
  EXPECT_EQ(calls[0].arg("GENERAL ENG THROTTLE LEVER POSITION:4"), "80");
  EXPECT_EQ(calls[0].arg("LIGHT NAV"), "1");
  // Fields the caller left at zero are written too, so the record has to be filled completely
  // before each call.
  EXPECT_EQ(calls[0].arg("LIGHT BEACON"), "0");
  EXPECT_EQ(calls[0].arg("LIGHT STROBE"), "1");
  EXPECT_EQ(calls[0].arg("GENERAL ENG COMBUSTION:2"), "1");
  EXPECT_EQ(calls[0].arg("TURB ENG JET THRUST:4"), "1234.5");
  EXPECT_EQ(number("LIGHT STROBE"), 1.0);
  EXPECT_EQ(number("TURB ENG N1:3"), 55.5);
}

TEST_F(AiControlTest, EngineStateSelectsTheCombustionVariableByEngineNumber) {
  struct Case {
    std::int32_t engine;
    std::uint8_t running;
    const char* expected;
  };
  // Engines 2, 3 and 4 select definitions 8, 9 and 10, and every other number tried, such as 0, 5
  // and -2, falls back to engine 1 with definition 7. The running flag 9 is written as 1.
  for (const Case& c :
       {Case{3, 1, "9: GENERAL ENG COMBUSTION:3=1"}, Case{2, 0, "8: GENERAL ENG COMBUSTION:2=0"},
        Case{4, 1, "10: GENERAL ENG COMBUSTION:4=1"}, Case{1, 1, "7: GENERAL ENG COMBUSTION:1=1"},
        Case{0, 1, "7: GENERAL ENG COMBUSTION:1=1"}, Case{5, 0, "7: GENERAL ENG COMBUSTION:1=0"},
        Case{-2, 9, "7: GENERAL ENG COMBUSTION:1=1"}}) {
    EXPECT_EQ(written([&] { return api().setEngineState(id_, c.engine, c.running); }), c.expected)
        << c.engine;
  }
  // The user's own aircraft is left alone, and that counts as done.
  const auto before = mark();
  // Object 0 returns before anything is sent, so a 0 from this export does not prove that a write
  // took place.
  EXPECT_EQ(api().setEngineState(0, 3, 1), 0);
  EXPECT_THAT(sentSince(before), IsEmpty());
}

TEST_F(AiControlTest, GroundMovesTruncateTheAirspeedAndNeedTheInitialPositionDefinition) {
  // Without the definition on this connection the write goes out and the simulator refuses it.
  auto before = mark();
  // Called directly because written() would fail on the exception that is expected here.
  EXPECT_EQ(api().updateAircraftGround(id_, 42.6073, -88.4335, 135, 20), 0);
  const auto refused = sentSince(before);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].exception, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID);

  before = mark();
  ASSERT_EQ(api().registerDataDefinition(), 0);
  ASSERT_EQ(sentSince(before).size(), 1u);
  // The fraction is dropped, so 145.9 becomes 145, and negative speeds and NaN become 0. Large
  // values stop at 4294967293, two below the largest 32-bit number, because SimConnect gives the
  // top two values special airspeed meanings. The limits must apply before the conversion, since
  // converting an out-of-range double to an unsigned integer is undefined in C++.
  const std::vector<std::pair<double, std::string>> speeds = {
      {145.9, "145"},
      {-0.5, "0"},
      {0.99, "0"},
      {-40, "0"},
      {1e12, "4294967293"},
      {4294967294.5, "4294967293"},
      {4294967292.9, "4294967292"},
      {std::numeric_limits<double>::quiet_NaN(), "0"}};
  for (const auto& [knots, expected] : speeds) {
    // Altitude, pitch and bank go out as 0 and the on-ground flag as 1; only latitude, longitude,
    // heading and speed come from the caller.
    EXPECT_EQ(written([&, knots = knots] {
                return api().updateAircraftGround(id_, 42.6073, -88.4335, 135, knots);
              }),
              "0: Initial Position=42.6073,-88.4335,0,0,0,135,1," + expected)
        << knots;
  }
  EXPECT_EQ(number("SIM ON GROUND"), 1.0);
  EXPECT_NEAR(number("PLANE HEADING DEGREES TRUE", "degrees"), 135.0, 1e-9);
}

TEST_F(AiControlTest, CallsignsAreCutToSevenCharacters) {
  // The ATC ID of definition 21 is an 8-byte string, which leaves seven characters and the
  // terminator: "CEDAR4127" is cut to "CEDAR41".
  EXPECT_EQ(written([&] { return api().setTrafficCallsign(id_, "CEDAR4127"); }), "21: ATC ID=CEDAR41");
  EXPECT_EQ(host().getString(static_cast<std::uint32_t>(id_), "ATC ID"), "CEDAR41");
  EXPECT_EQ(written([&] { return api().setTrafficCallsign(id_, "N72"); }), "21: ATC ID=N72");
  // An empty callsign is valid and clears the field, unlike a null pointer, which the next test
  // shows being refused.
  EXPECT_EQ(written([&] { return api().setTrafficCallsign(id_, ""); }), "21: ATC ID=");
}

TEST_F(AiControlTest, NegativeObjectsAndNullArgumentsAreNeverSent) {
  // The null cases use the valid id_, so the pointer alone causes the refusal; the others use a
  // negative id with acceptable arguments.
  const std::vector<std::pair<const char*, std::function<std::int32_t()>>> calls = {
      {"lights", [&] { return api().setNavLights(-1, 1); }},
      {"throttle", [&] { return api().setThrottle(-7, 50); }},
      {"freeze", [&] { return api().setFreezeAIControl(-1, 1); }},
      {"startup", [&] { return api().setEngineStartup(INT_MIN); }},
      {"move", [&] { return api().updateAircraft(-1, 1, 2, 3, 4, 5, 6, 7); }},
      {"engine", [&] { return api().setEngineState(-5, 1, 1); }},
      {"null callsign", [&] { return api().setTrafficCallsign(id_, nullptr); }},
      {"negative callsign", [&] { return api().setTrafficCallsign(-1, "ABC"); }},
      {"null state", [&] { return api().updateNativeTrafficState(id_, nullptr); }},
  };
  for (const auto& [name, call] : calls) {
    const auto before = mark();
    EXPECT_EQ(call(), 1) << name;
    EXPECT_THAT(sentSince(before), IsEmpty()) << name;
  }
}

TEST_F(AiControlTest, AnObjectTheSimulatorDoesNotKnowIsStillReportedAsSent) {
  const auto before = mark();
  // The return value covers only the hand-over to SimConnect. A caller learns nothing from it
  // about whether the object exists.
  EXPECT_EQ(api().setGearUp(987654), 0);
  EXPECT_EQ(api().forcePitch(987654, 1.0), 0);
  for (const auto& call : sentSince(before)) EXPECT_EQ(call.exception, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID);
}

}  // namespace
}  // namespace skyherd::test
