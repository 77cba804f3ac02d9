// Creating AI objects, handing out their ids, and removing them, against the simulator stand-in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "support/host_fixture.h"

namespace skyherd::test {
namespace {

using ::testing::ElementsAre;

class AiAircraftTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    open();
  }

  std::optional<simhost::ObjectInfo> hostObject(std::uint32_t id) {
    for (const auto& info : host().objects()) {
      if (info.id == id) return info;
    }
    return std::nullopt;
  }
};

struct Creation {
  const char* name;
  const char* function;
  // Takes the request id as a parameter so that the loop can give each creation a slot of its own.
  std::function<std::int32_t(SkyherdApi&, std::int32_t)> create;
  std::vector<std::pair<std::string, std::string>> args;  // expected arguments besides the request id
  const char* kind;
};

TEST_F(AiAircraftTest, EveryCreationKindIsAssignedReleasedAndFrozenInPositionAndAttitude) {
  // The position strings run latitude, longitude, altitude, pitch, bank, heading, on-ground flag,
  // airspeed, while the exports take altitude first. The airborne case therefore passes 3000,
  // 42.62, -88.41, 90, 2.5, -5, 180, 0 and expects 42.62,-88.41,3000,2.5,-5,90,0,180.
  const std::vector<Creation> creations = {
      {"airborne aircraft",
       "SimConnect_AICreateNonATCAircraft",
       [](SkyherdApi& api, std::int32_t request) {
         return api.injectAircraft(request, kJet, "N320T", 3000.0, 42.62, -88.41, 90.0, 2.5, -5.0, 180, 0);
       },
       {{"title", kJet}, {"tail", "N320T"}, {"position", "42.62,-88.41,3000,2.5,-5,90,0,180"}},
       "aircraft"},
      {"aircraft with a livery",
       "SimConnect_AICreateNonATCAircraft_EX1",
       [](SkyherdApi& api, std::int32_t request) {
         return api.injectAircraft2024(request, "Corvane Widebody 350", "Polar Air", "N350P", 0.0, 42.6073,
                                       -88.4335, 180.0, 0.0, 0.0, 0, 1);
       },
       {{"title", "Corvane Widebody 350"},
        {"livery", "Polar Air"},
        {"tail", "N350P"},
        {"position", "42.6073,-88.4335,0,0,0,180,1,0"}},
       "aircraft"},
      {"scenery object",
       "SimConnect_AICreateSimulatedObject",
       [](SkyherdApi& api, std::int32_t request) {
         // This export takes neither altitude nor ground flag; the expected position shows
         // altitude 0 and on-ground 1 filled in for it.
         return api.injectObject(request, "Fuel Truck", 42.6075, -88.4340, 45.0);
       },
       {{"title", "Fuel Truck"}, {"position", "42.6075,-88.434,0,0,0,45,1,0"}},
       "object"},
      {"parked airline aircraft",
       "SimConnect_AICreateParkedATCAircraft",
       [](SkyherdApi& api, std::int32_t request) {
         // A parked aircraft is placed by its airport code, so no position argument is expected.
         return api.injectStaticAircraft(request, "Regional Prop 72", "N72RP", "KCVR");
       },
       {{"title", "Regional Prop 72"}, {"tail", "N72RP"}, {"airport", "KCVR"}},
       "parked"},
  };
  // Incremented before use, so the four creations run under requests 41 to 44.
  std::int32_t request = 40;
  for (const Creation& creation : creations) {
    SCOPED_TRACE(creation.name);
    ++request;
    const auto before = mark();
    ASSERT_EQ(creation.create(api(), request), 0);
    std::int32_t id = 0;
    // The id is kept by the assignment inside the condition, because the read that finds it also
    // clears the slot and a second read gives 0.
    ASSERT_TRUE(pumpUntil([&] { return (id = api().getRegisteredObjectId(request)) != 0; }));
    EXPECT_EQ(api().getRegisteredObjectId(request), 0);  // handed out once

    const auto sent = sentSince(before);
    // One creation, one control release and two freezes make the minimum of four; the checks below
    // index into the first two.
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(sent[0].function, creation.function);
    EXPECT_EQ(sent[0].exception, 0u) << sent[0].toString();
    for (const auto& [name, value] : creation.args) EXPECT_EQ(sent[0].arg(name), value) << name;
    EXPECT_EQ(sent[0].arg("request"), std::to_string(request));
    EXPECT_EQ(sent[1].function, "SimConnect_AIReleaseControl");
    EXPECT_EQ(sent[1].arg("object"), std::to_string(id));
    // The release has its own request id, just above the creation range that ends at 1000, so it
    // cannot be taken for a creation slot.
    EXPECT_EQ(sent[1].arg("request"), "1001");
    const std::string at = "@" + std::to_string(id) + "=1";
    // Exactly these two events in this order; an altitude freeze added here would fail the test.
    EXPECT_THAT(eventsOf(sent),
                ElementsAre("FREEZE_LATITUDE_LONGITUDE_SET" + at, "FREEZE_ATTITUDE_SET" + at));

    const auto info = hostObject(static_cast<std::uint32_t>(id));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->kind, creation.kind);
    EXPECT_EQ(info->ownerClient, 1u);
    // Effect of the release: the simulator's AI no longer steers the object, which leaves its
    // movement to the client.
    EXPECT_FALSE(info->aiControlled);
    EXPECT_TRUE(info->frozenLatLon);
    EXPECT_TRUE(info->frozenAttitude);
    EXPECT_FALSE(info->frozenAltitude);
  }
}

TEST_F(AiAircraftTest, AirborneAndGroundStartsArePlacedAsAsked) {
  const std::uint32_t airborne = createAircraft(1);
  EXPECT_EQ(host().getNumber(airborne, "PLANE ALTITUDE"), 3000.0);
  EXPECT_EQ(host().getNumber(airborne, "SIM ON GROUND"), 0.0);
  EXPECT_EQ(host().getNumber(airborne, "AIRSPEED INDICATED"), 180.0);

  // Negative speeds would reach the unsigned field as billions of knots; any non-zero flag is 1.
  const auto before = mark();
  ASSERT_EQ(api().injectAircraft(2, kJet, "N2", 900.0, 42.6073, -88.4335, 0.0, 0.0, 0.0, -20, 7), 0);
  std::int32_t ground = 0;
  ASSERT_TRUE(pumpUntil([&] { return (ground = api().getRegisteredObjectId(2)) != 0; }));
  // The string ends in 1,0 because flag 7 became 1 and speed -20 became 0. The altitude of 900 is
  // still passed on for a ground start.
  EXPECT_EQ(sentSince(before).front().arg("position"), "42.6073,-88.4335,900,0,0,0,1,0");
  EXPECT_EQ(host().getNumber(static_cast<std::uint32_t>(ground), "SIM ON GROUND"), 1.0);
}

TEST_F(AiAircraftTest, RegisteredIdsOutsideTheTableAreZeroAndLeaveTheSlotsAlone) {
  ASSERT_EQ(api().injectAircraft(7, kJet, "N7", 3000.0, 42.62, -88.41, 90.0, 0.0, 0.0, 180, 0), 0);
  settle();  // the answer is stored, not yet read
  // Request r lives in slot r - 1, so 0 would index before the array and 1001 past its end.
  // INT_MIN is here because subtracting 1 from it before the range check would overflow.
  for (const std::int32_t outside : {0, -5, 1001, INT_MAX, INT_MIN}) {
    EXPECT_EQ(api().getRegisteredObjectId(outside), 0) << outside;
  }
  // An empty neighbouring slot also reads 0, and asking for it must not consume the answer stored
  // for request 7.
  EXPECT_EQ(api().getRegisteredObjectId(8), 0);
  EXPECT_NE(api().getRegisteredObjectId(7), 0);
  EXPECT_EQ(api().getRegisteredObjectId(7), 0);
}

TEST_F(AiAircraftTest, BadCreationArgumentsFailWithoutSendingAnything) {
  // One character over the 255 that the next test shows being accepted.
  const std::string title256(256, 'T');
  const std::string livery256(256, 'L');
  // The connection is open, so each -1 has to come from the argument check. The other arguments of
  // each call are harmless, which ties the failure to the one named in the label.
  const std::vector<std::pair<const char*, std::function<std::int32_t()>>> calls = {
      {"request 0", [&] { return api().injectAircraft(0, kJet, "N1", 0, 0, 0, 0, 0, 0, 0, 1); }},
      {"request 1001", [&] { return api().injectObject(1001, "Fuel Truck", 0, 0, 0); }},
      {"request -5", [&] { return api().injectStaticAircraft(-5, kJet, "N1", "KCVR"); }},
      {"null title", [&] { return api().injectAircraft(1, nullptr, "N1", 0, 0, 0, 0, 0, 0, 0, 1); }},
      {"null tail", [&] { return api().injectAircraft(1, kJet, nullptr, 0, 0, 0, 0, 0, 0, 0, 1); }},
      {"title of 256",
       [&] { return api().injectAircraft(1, title256.c_str(), "N1", 0, 0, 0, 0, 0, 0, 0, 1); }},
      {"tail of 12", [&] { return api().injectAircraft(1, kJet, "N12345678901", 0, 0, 0, 0, 0, 0, 0, 1); }},
      {"null livery",
       [&] { return api().injectAircraft2024(1, kJet, nullptr, "N1", 0, 0, 0, 0, 0, 0, 0, 1); }},
      {"livery of 256",
       [&] { return api().injectAircraft2024(1, kJet, livery256.c_str(), "N1", 0, 0, 0, 0, 0, 0, 0, 1); }},
      {"object title of 256", [&] { return api().injectObject(1, title256.c_str(), 0, 0, 0); }},
      {"null object title", [&] { return api().injectObject(1, nullptr, 0, 0, 0); }},
      {"airport of 5", [&] { return api().injectStaticAircraft(1, kJet, "N1", "KCVRX"); }},
      {"null airport", [&] { return api().injectStaticAircraft(1, kJet, "N1", nullptr); }},
      {"parked tail of 12", [&] { return api().injectStaticAircraft(1, kJet, "N12345678901", "KCVR"); }},
  };
  for (const auto& [name, call] : calls) {
    // A fresh mark per case keeps a stray send from being blamed on a later one.
    const auto before = mark();
    EXPECT_EQ(call(), -1) << name;
    EXPECT_TRUE(sentSince(before).empty()) << name;
  }
}

TEST_F(AiAircraftTest, StringsAtTheirLimitsAreSent) {
  const std::string title255(255, 'T');
  const auto before = mark();
  // Everything here sits on its limit: the highest request id 1000, a title and a livery of 255
  // characters and a tail number of 11. Only the sending is checked, not whether the simulator
  // knows such a title.
  EXPECT_EQ(api().injectAircraft2024(1000, title255.c_str(), title255.c_str(), "N1234567890", 0, 0, 0, 0, 0,
                                     0, 0, 1),
            0);
  EXPECT_EQ(api().injectStaticAircraft(1, kJet, "N1234567890", "KCVR"), 0);
  const auto sent = sentSince(before);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].arg("title"), title255);
  EXPECT_EQ(sent[0].arg("tail"), "N1234567890");
  EXPECT_EQ(sent[1].arg("airport"), "KCVR");
}

TEST_F(AiAircraftTest, ACreationTheSimulatorRefusesNeverFillsItsSlot) {
  const auto before = mark();
  // Returns 0 although the title is unknown, since the refusal comes back later as an exception
  // message.
  ASSERT_EQ(api().injectAircraft(9, "No Such Aircraft", "N9", 0, 0, 0, 0, 0, 0, 0, 1), 0);
  const auto refused = waitForSent(before, [](const auto& call) { return call.exception != 0; });
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->exception, SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED);
  // Lets the dispatcher take the exception before the slot is read; otherwise the 0 could merely
  // mean that nothing had been processed yet.
  settle();
  EXPECT_EQ(api().getRegisteredObjectId(9), 0);
}

TEST_F(AiAircraftTest, RemovalForgetsTheObjectsSamples) {
  const std::uint32_t id = createAircraft(11);
  const auto object = static_cast<std::int32_t>(id);
  // The first round of getters is called for the requests they send; their results are dropped,
  // and the answers are in the caches only after settle.
  api().getTrafficData(object);
  api().getGroundAlt(object);
  api().getPlaneAlt(object);
  settle();
  // The bounds only need to tell a stored sample from the -1 or 0 that a missing entry yields.
  ASSERT_GT(api().getPlaneAlt(object), 2000.0);
  ASSERT_GT(api().getGroundAlt(object), 1000.0);
  ASSERT_GT(api().getTrafficData(object).plane_altitude, 2000.0);
  // The answers to the getters just called are stored before the removal; one still queued at
  // removal would bring its entry back.
  settle();

  const auto before = mark();
  EXPECT_EQ(api().removeAircraft(object), 0);
  const auto removal =
      waitForSent(before, [](const auto& call) { return call.function == "SimConnect_AIRemoveObject"; });
  ASSERT_TRUE(removal.has_value());
  EXPECT_EQ(removal->arg("object"), std::to_string(id));
  EXPECT_EQ(removal->arg("request"), "1003");
  EXPECT_EQ(removal->exception, 0u);
  EXPECT_FALSE(hostObject(id).has_value());
  // This read also sends a new request for an object that no longer exists. After settling, the
  // same read must still give -1, which shows that the refused request did not recreate the entry.
  EXPECT_EQ(api().getGroundAlt(object), -1.0);
  settle();
  EXPECT_EQ(api().getGroundAlt(object), -1.0);
  EXPECT_EQ(api().getPlaneAlt(object), -1.0);
  // Traffic data has no -1 marker; a missing entry comes back as a zeroed record.
  EXPECT_EQ(api().getTrafficData(object).plane_altitude, 0.0);
}

TEST_F(AiAircraftTest, RemovalOfUnknownIdsIsSentAndOfNegativeIdsIsNot) {
  auto before = mark();
  // The library does not check the id against objects it knows: the call goes out, 0 is returned,
  // and only the recorded exception shows the refusal.
  EXPECT_EQ(api().removeAircraft(424242), 0);
  const auto sent = sentSince(before);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].exception, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID);

  before = mark();
  // A negative id is stopped before sending and reported as 1, not as the -1 that the creation
  // exports use.
  EXPECT_EQ(api().removeAircraft(-1), 1);
  EXPECT_TRUE(sentSince(before).empty());
}

}  // namespace
}  // namespace skyherd::test
