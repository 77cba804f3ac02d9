// The user's radios, transponder and altimeter, and the getters of the user's aircraft and of AI
// objects, against the simulator stand-in flying its default scenario (held still by the manual clock).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "support/host_fixture.h"

namespace skyherd::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class OwnAircraftTest : public HostFixture {
 protected:
  // Each test starts with the connection open and its registration answered, so a mark taken in
  // the test body leaves the setup traffic out.
  void SetUp() override {
    HostFixture::SetUp();
    open();
  }

  // Runs one library call, checks its result and returns what it sent. Refused calls pass the
  // non-zero result they expect and should yield an empty list.
  std::vector<simhost::CallRecord> sent(const std::function<std::int32_t()>& call,
                                        std::int32_t expected = 0) {
    const auto before = mark();
    EXPECT_EQ(call(), expected);
    return sentSince(before);
  }
  // Asks the host directly, not through the library, so it can confirm what a library call
  // changed. A variable without a value gives -12345, which none of the expected values comes
  // near.
  double user(const char* variable, const char* unit = "") {
    return host().getNumber(0, variable, unit).value_or(-12345.0);
  }
};

TEST_F(OwnAircraftTest, ComSettersSendTheirEventsInOrderToTheirObject) {
  struct Case {
    const char* name;
    std::function<std::int32_t(SkyherdApi&)> call;
    std::vector<std::string> events;
  };
  // Each string is event@object=data, as eventsOf() builds it. The calls ending in MSFS2020 or
  // A380 address object 1 and the others object 0. A swap has to follow its standby event, or it
  // would exchange the frequency that was there before. In the last case -1 arrives as 4294967295,
  // the same 32 bits read as unsigned.
  const std::vector<Case> cases = {
      {"com 1 with swap",
       [](SkyherdApi& a) { return a.updateCom1withSwap(124'850'000); },
       {"COM_STBY_RADIO_SET_HZ@0=124850000", "COM1_RADIO_SWAP@0=0"}},
      {"com 1 direct",
       [](SkyherdApi& a) { return a.updateCom1Direct(118'300'000, 121'900'000); },
       {"COM_STBY_RADIO_SET_HZ@0=118300000", "COM_RADIO_SET_HZ@0=121900000"}},
      {"com 2",
       [](SkyherdApi& a) { return a.updateCom2(127'250'000); },
       {"COM2_STBY_RADIO_SET_HZ@0=127250000", "COM2_RADIO_SWAP@0=0"}},
      {"com 1 by id",
       [](SkyherdApi& a) { return a.updateCom1MSFS2020(119'100'000); },
       {"COM_STBY_RADIO_SET_HZ@1=119100000", "COM1_RADIO_SWAP@1=0"}},
      {"com 2 by id",
       [](SkyherdApi& a) { return a.updateCom2MSFS2020(122'950'000); },
       {"COM2_STBY_RADIO_SET_HZ@1=122950000", "COM2_RADIO_SWAP@1=0"}},
      {"com 1 active only",
       [](SkyherdApi& a) { return a.updateCom1A380(133'000'000); },
       {"COM_RADIO_SET_HZ@1=133000000"}},
      // Hertz pass unchanged, also where the radio will not take them.
      {"out of band",
       [](SkyherdApi& a) { return a.updateCom1withSwap(-1); },
       {"COM_STBY_RADIO_SET_HZ@0=4294967295", "COM1_RADIO_SWAP@0=0"}},
  };
  for (const Case& c : cases) {
    // The match covers order and number, so an extra event fails the case as well as a missing
    // one.
    EXPECT_THAT(eventsOf(sent([&] { return c.call(api()); })), ElementsAreArray(c.events)) << c.name;
  }
}

TEST_F(OwnAircraftTest, TunedFrequenciesComeBackInTheAircraftData) {
  ASSERT_EQ(api().updateCom1withSwap(124'850'000), 0);
  ASSERT_EQ(api().updateCom2(127'000'000), 0);
  // This call is made for its request; its return value predates the answer. settle() dispatches
  // the answer, and the next call returns it.
  api().getAircraftData();
  settle();
  const OwnAircraftData data = api().getAircraftData();
  EXPECT_NEAR(data.com1_active, 124.85, 1e-9);
  EXPECT_NEAR(data.com2_active, 127.0, 1e-9);
  EXPECT_NEAR(user("COM STANDBY FREQUENCY:1", "mhz"), 121.9, 1e-9);  // the old active, swapped
}

TEST_F(OwnAircraftTest, TransponderCodesArePackedAsBinaryCodedDecimal) {
  struct Case {
    const char* code;
    std::uint8_t reporting;
    std::string value;
    std::string state;
  };
  // Each digit fills four bits: "1234" becomes 0x1234, which is 4096 + 512 + 48 + 4 = 4660, and
  // "0089" becomes 0x0089 = 137. A reporting value of 0 gives state 0, while 1 and 2 both give 4.
  for (const Case& c :
       {Case{"1234", 1, "4660", "4"}, Case{"7000", 1, "28672", "4"}, Case{"7000", 0, "28672", "0"},
        Case{"0089", 0, "137", "0"}, Case{"9999", 2, "39321", "4"}}) {
    const auto calls = sent([&] { return api().updateXPNDR(0, c.code, c.reporting); });
    // Code and state travel in one call, so the simulator gets the two together.
    ASSERT_EQ(calls.size(), 1u) << c.code;
    EXPECT_EQ(calls[0].arg("definition"), "16");
    EXPECT_EQ(calls[0].arg("object"), "0");
    EXPECT_EQ(calls[0].arg("TRANSPONDER CODE:1"), c.value) << c.code;
    EXPECT_EQ(calls[0].arg("TRANSPONDER STATE:1"), c.state) << c.code;
    EXPECT_EQ(calls[0].exception, 0u);
  }
  // sent() returns once its fence is in the host's log, which puts the transponder call ahead of
  // the reads below.
  sent([&] { return api().updateXPNDR(0, "1234", 1); });
  EXPECT_EQ(user("TRANSPONDER CODE:1"), 0x1234);
  EXPECT_EQ(user("TRANSPONDER STATE:1"), 4);
}

TEST_F(OwnAircraftTest, TransponderCodesThatAreNotFourDigitsAreRefusedUnsent) {
  // "0000" is refused although it has four digits. " 123", "-123" and "12 4" are four characters
  // long, so a length check alone would let them through, and a lenient number parser would take
  // the first two. The last entry is four full-width digits, which are not ASCII and take three
  // bytes each in UTF-8.
  for (const char* code : {"0000", "123", "12345", "12a4", "", " 123", "-123", "12 4", "１２３４"}) {
    EXPECT_THAT(sent([&] { return api().updateXPNDR(0, code, 1); }, 1), IsEmpty()) << code;
  }
  EXPECT_THAT(sent([&] { return api().updateXPNDR(0, nullptr, 1); }, 1), IsEmpty());
  // A negative object id is refused even with a valid code.
  EXPECT_THAT(sent([&] { return api().updateXPNDR(-1, "7000", 1); }, 1), IsEmpty());
}

TEST_F(OwnAircraftTest, BarometricSetsTheAltimeterToTheLocalPressure) {
  // Moves the setting well away from the local pressure first, so that 1009.5 afterwards can only
  // come from the event.
  ASSERT_TRUE(host().setNumber(0, "KOHLSMAN SETTING MB:1", 1020.0));
  EXPECT_THAT(eventsOf(sent([&] { return api().setBaro(0); })), ElementsAre("BAROMETRIC@0=1"));
  EXPECT_NEAR(user("KOHLSMAN SETTING MB:1"), 1009.5, 1e-9);
}

TEST_F(OwnAircraftTest, AircraftDataIsZeroUntilAnsweredThenTheSimulatorsValues) {
  const auto before = mark();
  OwnAircraftData data = api().getAircraftData();
  const auto* bytes = reinterpret_cast<const unsigned char*>(&data);
  // Compares bytes rather than fields, so the padding is covered too.
  EXPECT_TRUE(std::all_of(bytes, bytes + sizeof data, [](unsigned char b) { return b == 0; }));
  const auto calls = sentSince(before);
  // One getter call sends exactly one request, whose arguments are checked in full below.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].function, "SimConnect_RequestDataOnSimObject");
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{{"request", "1004"},
                                                                                    {"definition", "17"},
                                                                                    {"object", "0"},
                                                                                    {"period", "1"},
                                                                                    {"flags", "0"},
                                                                                    {"origin", "0"},
                                                                                    {"interval", "0"},
                                                                                    {"limit", "0"}}) {
    EXPECT_EQ(calls[0].arg(name), value) << name;
  }

  settle();
  data = api().getAircraftData();
  EXPECT_NEAR(data.latitude, 42.607305, 1e-9);
  EXPECT_NEAR(data.longitude, -88.433544, 1e-9);
  EXPECT_NEAR(data.ground_altitude, user("GROUND ALTITUDE", "feet"), 1e-9);
  EXPECT_NEAR(data.pressure_altitude, user("PRESSURE ALTITUDE", "feet"), 1e-9);
  EXPECT_NEAR(data.heading_magnetic, user("PLANE HEADING DEGREES MAGNETIC", "degrees"), 1e-9);
  EXPECT_NEAR(data.com1_active, 121.9, 1e-9);
  EXPECT_NEAR(data.com2_active, 127.25, 1e-9);
  EXPECT_EQ(data.com1_volume, 80.0f);
  // The code comes back in the same packed form that updateXPNDR sends: 1200 reads as 0x1200, not
  // as decimal 1200.
  EXPECT_EQ(data.transponder_code, 0x1200);
  EXPECT_EQ(data.transponder_state, 3);
  // Times are seconds since midnight: 14:30 is 52200 and the local 09:30 is 34200, five hours
  // behind.
  EXPECT_EQ(data.zulu_time, 14 * 3600 + 30 * 60);
  EXPECT_EQ(data.local_time, 9 * 3600 + 30 * 60);
  EXPECT_EQ(data.zulu_day_of_week, 5);    // a Friday
  // January to May of a leap year have 31 + 29 + 31 + 30 + 31 = 152 days, and 14 more make 166.
  EXPECT_EQ(data.zulu_day_of_year, 166);  // 14 June of a leap year
  EXPECT_EQ(data.camera_state, 2);
  EXPECT_EQ(data.sim_on_ground, 1);
  EXPECT_EQ(data.wing_span, 117);
  EXPECT_EQ(data.engine1_combustion, 1);
  EXPECT_EQ(data.engine2_combustion, 1);
  EXPECT_EQ(data.wind_direction, 250.0);
  EXPECT_EQ(data.wind_velocity, 9.0);
  // The host's double is narrowed first, because a float keeps only 24 significant bits and the
  // two might not compare equal otherwise.
  EXPECT_EQ(data.absolute_time, static_cast<float>(user("ABSOLUTE TIME", "seconds")));
  EXPECT_THAT(data.padding, ElementsAre(0, 0, 0, 0));
}

TEST_F(OwnAircraftTest, IdentityIsEmptyUntilAnsweredThenTheUsersAircraft) {
  // The first call returns empty strings and causes the request; the identity is there once
  // settle() has dispatched the answer.
  AircraftIdentity identity = api().getAircraftIdentity();
  EXPECT_EQ(identity.atc_type[0], '\0');
  EXPECT_EQ(identity.title[0], '\0');
  settle();
  identity = api().getAircraftIdentity();
  EXPECT_STREQ(identity.atc_type, "CORVANE");
  EXPECT_STREQ(identity.atc_id, "N320CV");
  EXPECT_EQ(identity.atc_heavy, 0);
  EXPECT_STREQ(identity.atc_model, "CJ320");
  EXPECT_STREQ(identity.title, "Corvane Jet 320");
}

TEST_F(OwnAircraftTest, ObjectSamplesAreAbsentUntilAnsweredThenPerObject) {
  const std::uint32_t first = createAircraft(1);
  // The second aircraft flies at 5000 feet and the first at 3000, so a sample stored under the
  // wrong object shows up in the altitudes below.
  ASSERT_EQ(api().injectAircraft(2, kJet, "N2", 5000.0, 42.7, -88.3, 0.0, 0.0, 0.0, 200, 0), 0);
  std::int32_t second = 0;
  ASSERT_TRUE(pumpUntil([&] { return (second = api().getRegisteredObjectId(2)) != 0; }));
  settle();
  const auto a = static_cast<std::int32_t>(first);

  const auto before = mark();
  // Before an answer the two altitude getters return -1.0, whereas getTrafficData returns a record
  // of zeros.
  EXPECT_EQ(api().getGroundAlt(a), -1.0);
  EXPECT_EQ(api().getPlaneAlt(a), -1.0);
  const TrafficData empty = api().getTrafficData(a);
  EXPECT_EQ(empty.ground_altitude, 0.0);
  EXPECT_EQ(empty.plane_altitude, 0.0);
  EXPECT_EQ(empty.ground_velocity, 0.0);
  std::vector<std::string> requests;
  for (const auto& call : sentSince(before)) {
    requests.push_back(call.arg("request") + "/" + call.arg("definition") + "/" + call.arg("object") + "/" +
                       call.arg("period"));
  }
  const std::string object = std::to_string(first);
  // Each getter has its own request id and definition. The 1007 request stays in the list although
  // the fixture's fences use that id too, because isFence() drops only objects within the fence
  // range.
  EXPECT_THAT(requests, ElementsAre("1006/19/" + object + "/1", "1007/20/" + object + "/1",
                                    "1005/18/" + object + "/1"));

  // No answer has been dispatched yet, so requests for both aircraft are outstanding under the
  // same request ids, and the samples can be told apart only by object.
  api().getPlaneAlt(second);
  api().getTrafficData(second);
  settle();
  EXPECT_NEAR(api().getPlaneAlt(a), 3000.0, 1e-9);
  // getGroundAlt is held to the height above ground, while ground_altitude in the traffic record
  // below is held to the elevation of the ground itself.
  EXPECT_NEAR(api().getGroundAlt(a),
              host().getNumber(first, "PLANE ALT ABOVE GROUND MINUS CG", "feet").value(), 1e-9);
  const TrafficData sample = api().getTrafficData(a);
  EXPECT_NEAR(sample.plane_altitude, 3000.0, 1e-9);
  EXPECT_NEAR(sample.ground_altitude, host().getNumber(first, "GROUND ALTITUDE", "feet").value(), 1e-9);
  EXPECT_NEAR(sample.ground_velocity, host().getNumber(first, "GROUND VELOCITY", "knots").value(), 1e-9);
  EXPECT_NEAR(api().getPlaneAlt(second), 5000.0, 1e-9);
  EXPECT_NEAR(api().getTrafficData(second).plane_altitude, 5000.0, 1e-9);
}

TEST_F(OwnAircraftTest, NegativeObjectIdsGetTheAbsentValueAndSendNothing) {
  const auto before = mark();
  // The results equal those of an object not yet answered, so only the empty call list at the end
  // shows that nothing was requested.
  EXPECT_EQ(api().getGroundAlt(-1), -1.0);
  EXPECT_EQ(api().getPlaneAlt(-3), -1.0);
  EXPECT_EQ(api().getTrafficData(-1).plane_altitude, 0.0);
  EXPECT_EQ(api().setBaro(-1), 1);
  EXPECT_THAT(sentSince(before), IsEmpty());
}

}  // namespace
}  // namespace skyherd::test
