// AI objects and events end to end: the four creations and their assigned ids, release and removal,
// events acting on objects, notification groups, the livery list in parts.
#include <cmath>
#include <set>
#include <utility>

#include "test_client.h"

namespace simhost::test {
namespace {

// Fills the structure in its declared order: latitude, longitude, altitude, pitch, bank, heading,
// on-ground flag, airspeed. Pitch is fixed at -2 and bank at 5, and the on-ground flag is 0.
// TheEightAiVariablesReadThroughADefinition expects that -2 back as PLANE PITCH DEGREES, so
// changing it here changes that test's expected values too.
SIMCONNECT_DATA_INITPOSITION airborne(double latitude, double longitude, double altitude, double heading,
                                      DWORD speed) {
  return {latitude, longitude, altitude, -2.0, 5.0, heading, 0, speed};
}

// A host and one connected client named "traffic". GoogleTest builds a new fixture for each test,
// so object ids, parking spots and event mappings never carry over from one test to the next.
class AiObjects : public ::testing::Test {
 protected:
  // The client needs the host's address, so host_ has to be constructed first. That follows from
  // the order of the members below, not from the order of this list, and it also means the client
  // is destroyed before the host.
  AiObjects() : host_(manualOptions()), client_(host_.address(), "traffic") {}
  // Takes the open message off the queue, so the first message a test reads is the answer to its
  // own first call. Helpers that read exactly one message, such as assigned(), depend on this. A
  // failed ASSERT here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(client_.ok());
    ASSERT_TRUE(client_.nextOf(SIMCONNECT_RECV_ID_OPEN));
  }
  [[nodiscard]] HANDLE h() const { return client_.handle(); }
  // The object id assigned for `request`, or 0 when an exception came instead.
  DWORD assigned(DWORD request) {
    // Takes exactly one message, whatever it is. Replies therefore have to be read in the order of
    // the creations, with nothing else left waiting, or a good id is missed and 0 comes back.
    auto message = client_.next();
    if (!message) return 0;
    if (message->id() != SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID) return 0;
    EXPECT_EQ(message->bytes.size(), sizeof(SIMCONNECT_RECV_ASSIGNED_OBJECT_ID));
    // Offsets count from the start of the message. The common header is three DWORDs (size,
    // version, id), so the first field of its own, the request id, is at byte 12 and the object id
    // follows at 16.
    EXPECT_EQ(message->field(12), request);
    return message->field(16);
  }
  // Searches the host's own list rather than asking through the client, so no message is used up.
  // An id that is not in the list gives an empty optional, which is how the tests tell that an
  // object is gone.
  std::optional<ObjectInfo> object(DWORD id) {
    for (const auto& info : host_.objects()) {
      if (info.id == id) return info;
    }
    return std::nullopt;
  }
  // A variable the host cannot give becomes NaN. NaN equals nothing, itself included, so the
  // equality and nearness checks fail instead of passing on a default such as 0.
  double number(DWORD object, const char* variable, const char* unit = "") {
    return host_.getNumber(object, variable, unit).value_or(NAN);
  }
  // Sends events mapped to the next free client event id and waits until the host has acted on them.
  void transmit(DWORD object, const char* event, DWORD data) {
    // An event is mapped once per test and its id is reused afterwards. Mapping the same client
    // event id twice would be refused with EVENT_ID_DUPLICATE, as
    // EventMistakesComeBackAsExceptions shows.
    if (!mapped_.contains(event)) {
      // Since C++17 the right side of an assignment is evaluated before the left, so size() is
      // read before operator[] inserts the new key. The first event gets id 0, the second 1, and
      // so on without gaps.
      mapped_[event] = static_cast<DWORD>(mapped_.size());
      SimConnect_MapClientEventToSimEvent(h(), mapped_[event], event);
    }
    // With this flag the group argument, 0 here, is read as a priority and not as the id of a
    // notification group, so no group has to be set up before sending.
    SimConnect_TransmitClientEvent(h(), object, mapped_[event], data, 0,
                                   SIMCONNECT_EVENT_FLAG_GROUPID_IS_PRIORITY);
    // The send id is that of the transmit just made, so it must be read before another request
    // goes out. Waiting for the host's record of that call lets the caller check the object's
    // state straight after transmit() returns. A failed ASSERT leaves only this helper; the
    // calling test carries on.
    auto call = processed(host_, "traffic", client_.lastSendId());
    ASSERT_TRUE(call);
    EXPECT_EQ(call->exception, 0u) << event;
    // The client sent only a number. Finding the name in the record shows that the host resolved
    // the id through this connection's mapping.
    EXPECT_EQ(call->arg("event"), event);
  }

  SimHost host_;
  Client client_;
  std::map<std::string, DWORD> mapped_;
};

TEST_F(AiObjects, TheFourCreationsAnswerWithTheirRequestIdAndADistinctObject) {
  // This call takes no livery, so the host picks one; the check further down expects "House". Each
  // creation is followed by assigned() before the next is sent, which ties every id to its own
  // request.
  ASSERT_EQ(SimConnect_AICreateNonATCAircraft(h(), "Corvane Jet 320", "N101CV",
                                              airborne(42.7, -88.4, 5000, 90, 250), 1),
            S_OK);
  const DWORD jet = assigned(1);
  // The EX1 form has the livery as an extra argument after the title, which moves the tail number
  // one place along.
  ASSERT_EQ(SimConnect_AICreateNonATCAircraft_EX1(h(), "Corvane Widebody 350", "Oceanic Link", "N202OL",
                                                  airborne(42.8, -88.5, 9000, 180, 280), 2),
            S_OK);
  const DWORD widebody = assigned(2);
  // The position is written out because airborne() always clears the on-ground flag. Here the
  // heading is 45, the flag is 1 and the speed is 0, and the checks below read the heading and the
  // flag back.
  ASSERT_EQ(SimConnect_AICreateSimulatedObject(h(), "Fuel Truck", {42.6, -88.43, 0, 0, 0, 45, 1, 0}, 3),
            S_OK);
  const DWORD truck = assigned(3);
  ASSERT_EQ(SimConnect_AICreateParkedATCAircraft(h(), "Regional Prop 72", "N303RP", "KCVR", 4), S_OK);
  const DWORD parked = assigned(4);
  // A set drops duplicates, so four entries mean four different ids. The two checks after it rule
  // out 0, which assigned() returns on failure, and 1, which is already in use.
  const std::set<DWORD> ids{jet, widebody, truck, parked};
  EXPECT_EQ(ids.size(), 4u);
  EXPECT_FALSE(ids.contains(0));
  EXPECT_FALSE(ids.contains(1));  // the user's aircraft

  auto info = object(widebody);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->kind, "aircraft");
  EXPECT_EQ(info->title, "Corvane Widebody 350");
  EXPECT_EQ(info->livery, "Oceanic Link");
  EXPECT_EQ(info->tailNumber, "N202OL");
  EXPECT_TRUE(info->aiControlled);
  EXPECT_EQ(object(jet)->livery, "House");  // the default livery
  EXPECT_DOUBLE_EQ(number(widebody, "PLANE ALTITUDE", "feet"), 9000);
  EXPECT_DOUBLE_EQ(number(widebody, "PLANE HEADING DEGREES TRUE", "degrees"), 180);
  EXPECT_EQ(number(widebody, "ATC HEAVY"), 1);
  EXPECT_EQ(object(truck)->kind, "object");
  EXPECT_EQ(number(truck, "SIM ON GROUND"), 1);
  EXPECT_DOUBLE_EQ(number(truck, "PLANE HEADING DEGREES TRUE", "degrees"), 45);

  // Parked at the first parking spot of the airport, on the ground.
  EXPECT_EQ(object(parked)->kind, "parked");
  // The expected spot lies 300 metres south of latitude 42.61. At 111,320 metres to a degree that
  // is about 0.002695 degrees, giving roughly 42.607305. The tolerance of 1e-6 degrees is about 11
  // centimetres.
  EXPECT_NEAR(number(parked, "PLANE LATITUDE", "degrees"), 42.61 - 300 / 111320.0, 1e-6);
  EXPECT_EQ(number(parked, "SIM ON GROUND"), 1);
  EXPECT_NEAR(number(parked, "PLANE ALT ABOVE GROUND MINUS CG", "feet"), 0, 1e-6);
  // The assigned parking reads as the airport code followed by the spot number, counted from 1.
  EXPECT_EQ(host_.getString(parked, "AI TRAFFIC ASSIGNED PARKING"), "KCVR 1");
  // The next one takes the next spot.
  SimConnect_AICreateParkedATCAircraft(h(), "Regional Prop 72", "N304RP", "KCVR", 5);
  const DWORD second = assigned(5);
  EXPECT_NE(number(second, "PLANE LONGITUDE", "degrees"), number(parked, "PLANE LONGITUDE", "degrees"));
}

// Each case makes one creation the host must refuse. The call itself is sent normally and the
// refusal arrives later as an exception message, so the test matches the two by send id.
TEST_F(AiObjects, RefusedCreationsComeBackAsExceptionsNamingTheArgument) {
  struct Case {
    const char* what;
    std::function<void()> call;
    // Position of the refused argument, counted from 1 with the handle left out. For the parked
    // aircraft the title is 1, the tail number 2 and the airport 3.
    DWORD index;
  };
  const auto position = airborne(42.7, -88.4, 5000, 90, 250);
  const Case cases[] = {
      {"unknown title", [&] { SimConnect_AICreateNonATCAircraft(h(), "No Such Jet", "N1", position, 1); }, 1},
      {"unknown livery",
       [&] { SimConnect_AICreateNonATCAircraft_EX1(h(), "Corvane Jet 320", "Nope", "N1", position, 2); }, 2},
      {"unknown object", [&] { SimConnect_AICreateSimulatedObject(h(), "Flying Saucer", position, 3); }, 1},
      {"unknown airport",
       [&] { SimConnect_AICreateParkedATCAircraft(h(), "Corvane Jet 320", "N1", "ZZZZ", 4); }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.call();
    // Read directly after the call, while the last request sent is still the one under test.
    const DWORD sendId = client_.lastSendId();
    auto exception = client_.next();
    ASSERT_TRUE(exception);
    ASSERT_EQ(exception->id(), SIMCONNECT_RECV_ID_EXCEPTION);
    // An exception carries its code at byte 12, the send id of the refused call at 16 and the
    // argument index at 20. Other tests in these suites read the same three offsets.
    EXPECT_EQ(exception->field(12), SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED);
    EXPECT_EQ(exception->field(16), sendId);
    EXPECT_EQ(exception->field(20), c.index);
  }
  // The one object left is the user's aircraft, so a refused creation leaves nothing half made
  // behind.
  EXPECT_EQ(host_.objects().size(), 1u);
}

TEST_F(AiObjects, ParkingRunsOutWhenEverySpotIsTaken) {
  // KCVR has six spots and the fixture's host starts with them free. Requests 1 to 6 each take
  // one, and request 7 is the first without a place. The repeated tail number is no reason for
  // refusal.
  for (DWORD request = 1; request <= 6; ++request) {
    SimConnect_AICreateParkedATCAircraft(h(), "Halcyon 172 Trainer", "N1", "KCVR", request);
    EXPECT_NE(assigned(request), 0u) << request;
  }
  SimConnect_AICreateParkedATCAircraft(h(), "Halcyon 172 Trainer", "N1", "KCVR", 7);
  auto full = client_.next();
  ASSERT_TRUE(full);
  EXPECT_EQ(full->id(), SIMCONNECT_RECV_ID_EXCEPTION);
  EXPECT_EQ(full->field(12), SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED);
}

TEST_F(AiObjects, ReleasedObjectsStayPutAndRemovedOnesAreGone) {
  // Both aircraft start at the same place with the same heading and speed, so the only difference
  // between them when the clock runs is that one has been released.
  SimConnect_AICreateNonATCAircraft(h(), "Corvane Jet 320", "N1", airborne(42.7, -88.4, 5000, 90, 300), 1);
  const DWORD flying = assigned(1);
  SimConnect_AICreateNonATCAircraft(h(), "Corvane Jet 320", "N2", airborne(42.7, -88.4, 5000, 90, 300), 2);
  const DWORD released = assigned(2);
  SimConnect_AIReleaseControl(h(), released, 1001);
  // The release is sent without a reply, so the test waits for the host's record of it. Stepping
  // earlier could move the aircraft before control was given up.
  ASSERT_TRUE(processed(host_, "traffic", client_.lastSendId()));
  EXPECT_FALSE(object(released)->aiControlled);
  host_.step(30 * 60);  // one minute at 300 knots: five nautical miles east
  // Five nautical miles are 5/60 = 0.0833 degrees along a meridian. Meridians converge away from
  // the equator, so the change in longitude is that divided by cos(42.7°), about 0.735, which
  // gives 0.1134 degrees and an expected longitude near -88.2866.
  EXPECT_NEAR(number(flying, "PLANE LONGITUDE", "degrees"), -88.4 + 5.0 / 60 / std::cos(42.7 * M_PI / 180),
              2e-3);
  EXPECT_DOUBLE_EQ(number(released, "PLANE LONGITUDE", "degrees"), -88.4);

  // The first removal succeeds and sends nothing back. Only the three calls after it are refused,
  // which is why the loop below reads three exceptions for four calls.
  SimConnect_AIRemoveObject(h(), flying, 1003);
  SimConnect_AIRemoveObject(h(), flying, 1003);  // gone already
  SimConnect_AIRemoveObject(h(), 0, 1003);       // the user's aircraft cannot be removed
  SimConnect_AIReleaseControl(h(), 777, 1001);   // nobody
  for (int i = 0; i < 3; ++i) {
    auto exception = client_.next();
    ASSERT_TRUE(exception);
    EXPECT_EQ(exception->id(), SIMCONNECT_RECV_ID_EXCEPTION);
    EXPECT_EQ(exception->field(12), SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID);
  }
  EXPECT_FALSE(object(flying));
  EXPECT_TRUE(object(released));
  // Requests on a removed object are refused.
  SimConnect_AddToDataDefinition(h(), 20, "PLANE ALTITUDE", "feet");
  // The definition is valid and is accepted silently, so the next message belongs to this request.
  // Here the refusal concerns the object id and not the definition.
  SimConnect_RequestDataOnSimObject(h(), 1007, 20, flying, SIMCONNECT_PERIOD_ONCE);
  auto refused = client_.next();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->field(12), SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID);
}

TEST_F(AiObjects, AClientsObjectsLeaveWithIt) {
  {
    // The second client lives only inside this block. Leaving it destroys the client and closes
    // its connection, while the fixture's own client stays connected.
    Client other(host_.address(), "other");
    ASSERT_TRUE(other.ok());
    SimConnect_AICreateNonATCAircraft(other.handle(), "Corvane Jet 320", "N9",
                                      airborne(42.7, -88.4, 5000, 90, 250), 1);
    // Without waiting for the assignment the count below could be taken before the host had
    // created the object. Two objects are then the user's aircraft and this one.
    ASSERT_TRUE(other.nextOf(SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID));
    EXPECT_EQ(host_.objects().size(), 2u);
  }
  // The host notices the close on its own time. Its record of SimConnect_Close is the signal that
  // the count may be taken.
  ASSERT_TRUE(host_.waitForCall(
      [](const CallRecord& c) { return c.clientName == "other" && c.function == "SimConnect_Close"; }));
  EXPECT_EQ(host_.objects().size(), 1u);
}

TEST_F(AiObjects, TheEightAiVariablesReadThroughADefinition) {
  SimConnect_AICreateNonATCAircraft(h(), "Corvane Widebody 350", "N5",
                                    airborne(42.75, -88.45, 7000, 270, 250), 1);
  const DWORD id = assigned(1);
  // The order here is the order of the values in the answer, because the datums are added to the
  // definition in this sequence. The expected array further down has to follow it, with heading
  // before altitude.
  const std::pair<const char*, const char*> datums[] = {{"PLANE LATITUDE", "degrees"},
                                                        {"PLANE LONGITUDE", "degrees"},
                                                        {"PLANE HEADING DEGREES TRUE", "degrees"},
                                                        {"PLANE ALTITUDE", "feet"},
                                                        {"PLANE PITCH DEGREES", "degrees"},
                                                        {"WING SPAN", "meters"},
                                                        {"STATIC CG TO GROUND", "feet"},
                                                        {"STATIC PITCH", "degrees"}};
  for (auto [variable, unit] : datums)
    SimConnect_AddToDataDefinition(h(), 500, variable, unit, SIMCONNECT_DATATYPE_FLOAT64);
  SimConnect_RequestDataOnSimObject(h(), 500, 500, id, SIMCONNECT_PERIOD_ONCE);
  auto data = client_.nextOf(SIMCONNECT_RECV_ID_SIMOBJECT_DATA);
  ASSERT_TRUE(data);
  // The object data message has 40 bytes ahead of its values, and eight FLOAT64 values take 64
  // more, 104 in all. Value i therefore starts at byte 40 + 8 * i.
  ASSERT_EQ(data->bytes.size(), 40u + 64u);
  EXPECT_EQ(data->field(16), id);
  EXPECT_EQ(data->field(20), 500u);
  // The first five values come from the creation call, the last three from the aircraft type. The
  // wing span is 212.4 feet and is requested in metres, so 212.4 * 0.3048 = 64.73952 is expected.
  const double expected[] = {42.75, -88.45, 270, 7000, -2.0, 212.4 * 0.3048, 14.6, 0.2};
  for (std::size_t i = 0; i < 8; ++i)
    EXPECT_NEAR(data->at<double>(40 + 8 * i), expected[i], 1e-9) << datums[i].first;
}

TEST_F(AiObjects, EventsActOnTheObjectTheyAreSentTo) {
  SimConnect_AICreateNonATCAircraft(h(), "Corvane Quad 747", "N747", airborne(42.7, -88.4, 3000, 90, 200), 1);
  const DWORD id = assigned(1);
  // One row sends one event and then reads one variable back in the given unit. The unit is part
  // of the check: fully extended gear reads 1 in "percent over 100" and would read 100 in
  // "percent".
  struct Case {
    const char* event;
    DWORD data;
    const char* variable;
    const char* unit;
    double expected;
  };
  // The rows run in order on the same aircraft, and some depend on earlier ones: the strobes go on
  // before they go off, the gear goes up before it comes down. A transponder code holds one digit
  // per hex digit, so 0x4271 means 4271. 0x1289 contains an 8 and a 9, which no octal code can
  // have, so the last row still expects the code set by the row before it.
  const Case cases[] = {
      {"NAV_LIGHTS_SET", 1, "LIGHT NAV", "Bool", 1},
      {"LANDING_LIGHTS_SET", 1, "LIGHT LANDING", "Bool", 1},
      {"TAXI_LIGHTS_SET", 1, "LIGHT TAXI", "Bool", 1},
      {"BEACON_LIGHTS_SET", 1, "LIGHT BEACON", "Bool", 1},
      {"STROBES_SET", 1, "LIGHT STROBE", "Bool", 1},
      {"STROBES_SET", 0, "LIGHT STROBE", "Bool", 0},
      {"GEAR_UP", 1, "GEAR CENTER POSITION", "percent", 0},
      {"GEAR_DOWN", 1, "GEAR LEFT POSITION", "percent over 100", 1},
      {"FLAPS_1", 1, "TRAILING EDGE FLAPS LEFT PERCENT", "percent", 25},
      {"FLAPS_UP", 1, "FLAPS HANDLE INDEX", "number", 0},
      {"SPOILERS_ON", 1, "SPOILERS LEFT POSITION", "percent", 100},
      {"SPOILERS_OFF", 1, "SPOILERS RIGHT POSITION", "percent", 0},
      {"ENGINE_AUTO_SHUTDOWN", 1, "GENERAL ENG COMBUSTION:4", "Bool", 0},
      {"ENGINE_AUTO_START", 1, "GENERAL ENG COMBUSTION:3", "Bool", 1},
      {"THROTTLE_70", 1, "GENERAL ENG THROTTLE LEVER POSITION:4", "percent", 70},
      {"THROTTLE_10", 1, "GENERAL ENG THROTTLE LEVER POSITION:1", "percent", 10},
      {"THROTTLE_100", 1, "TURB ENG N1:2", "percent", 100},
      {"FREEZE_LATITUDE_LONGITUDE_SET", 1, "IS LATITUDE LONGITUDE FREEZE ON", "Bool", 1},
      {"FREEZE_ATTITUDE_SET", 1, "IS ATTITUDE FREEZE ON", "Bool", 1},
      {"FREEZE_ALTITUDE_SET", 1, "IS ALTITUDE FREEZE ON", "Bool", 1},
      {"FREEZE_ALTITUDE_SET", 0, "IS ALTITUDE FREEZE ON", "Bool", 0},
      {"XPNDR_SET", 0x4271, "TRANSPONDER CODE:1", "", 0x4271},
      {"XPNDR_SET", 0x1289, "TRANSPONDER CODE:1", "", 0x4271},  // not octal: ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.event) + " " + std::to_string(c.data));
    transmit(id, c.event, c.data);
    EXPECT_DOUBLE_EQ(number(id, c.variable, c.unit), c.expected);
  }
  // Freezes hold the object where it is.
  const double latitude = number(id, "PLANE LATITUDE", "degrees");
  // Thirty frames are one second of simulated time, going by the one-minute run of 30 * 60 frames
  // in the release test.
  host_.step(30);
  EXPECT_DOUBLE_EQ(number(id, "PLANE LATITUDE", "degrees"), latitude);
  EXPECT_TRUE(object(id)->frozenLatLon);
  // The user's aircraft is untouched by all of it.
  EXPECT_EQ(number(0, "LIGHT STROBE"), 0);
  EXPECT_EQ(number(0, "IS LATITUDE LONGITUDE FREEZE ON"), 0);
}

TEST_F(AiObjects, RadiosAndAltimeterOfTheUserAircraft) {
  host_.setScenarioPaused(true);
  // The event takes hertz while the variable is read in megahertz: 124850000 becomes 124.85.
  // Setting the standby changes nothing on the active side until the swap, which also moves the
  // old active frequency, 121.9, to standby.
  transmit(0, "COM_STBY_RADIO_SET_HZ", 124850000);
  transmit(0, "COM1_RADIO_SWAP", 0);
  EXPECT_DOUBLE_EQ(number(0, "COM ACTIVE FREQUENCY:1", "MHz"), 124.85);
  EXPECT_DOUBLE_EQ(number(0, "COM STANDBY FREQUENCY:1", "MHz"), 121.9);
  transmit(1, "COM_RADIO_SET_HZ", 118700000);  // object 1 is the user's aircraft too
  EXPECT_DOUBLE_EQ(number(0, "COM ACTIVE FREQUENCY:1", "MHz"), 118.7);
  // The event is accepted without an exception, which transmit() checks, yet the value stays. Only
  // reading the frequency back shows that 150 MHz was not taken.
  transmit(0, "COM_RADIO_SET_HZ", 150000000);  // outside the band: ignored
  EXPECT_DOUBLE_EQ(number(0, "COM ACTIVE FREQUENCY:1", "MHz"), 118.7);
  transmit(0, "COM2_STBY_RADIO_SET_HZ", 119100000);
  transmit(0, "COM2_RADIO_SWAP", 0);
  EXPECT_DOUBLE_EQ(number(0, "COM ACTIVE FREQUENCY:2", "MHz"), 119.1);
  // Moves the altimeter setting well away from the scenario's pressure first, so the check after
  // BAROMETRIC can pass only if the event really changed it.
  ASSERT_TRUE(host_.setNumber(0, "KOHLSMAN SETTING MB:1", 1020));
  transmit(0, "BAROMETRIC", 1);
  EXPECT_DOUBLE_EQ(number(0, "KOHLSMAN SETTING MB:1", "millibars"), 1009.5);  // the scenario's pressure
  // With the altimeter set to the pressure actually present, the indicated altitude has no setting
  // error left and matches the true altitude.
  EXPECT_NEAR(number(0, "INDICATED ALTITUDE", "feet"), number(0, "PLANE ALTITUDE", "feet"), 1e-9);
}

TEST_F(AiObjects, EventsReachEverySubscribedClientWithItsOwnIds) {
  Client other(host_.address(), "bystander");
  ASSERT_TRUE(other.ok());
  SimConnect_MapClientEventToSimEvent(h(), 36, "EXTERNAL_SYSTEM_SET");
  SimConnect_MapClientEventToSimEvent(h(), 37, "EXTERNAL_SYSTEM_TOGGLE");
  SimConnect_AddClientEventToNotificationGroup(h(), 1008, 36, 0);
  SimConnect_AddClientEventToNotificationGroup(h(), 1008, 37, 0);
  SimConnect_MapClientEventToSimEvent(other.handle(), 5, "EXTERNAL_SYSTEM_TOGGLE");  // mapped, not subscribed
  // The two clients use separate connections, so the order of calls in this test says nothing
  // about the order in which the host handles them. Waiting on each makes sure that mappings and
  // subscriptions stand before an event is fired.
  ASSERT_TRUE(processed(host_, "traffic", client_.lastSendId()));
  ASSERT_TRUE(processed(host_, "bystander", other.lastSendId()));

  // One event is fired through the text command and one through the method, with different data, 3
  // and 1, so the messages can be told apart. They must arrive in the order they were fired.
  EXPECT_EQ(host_.command("event EXTERNAL_SYSTEM_TOGGLE 3"), "ok");
  EXPECT_TRUE(host_.fireEvent("EXTERNAL_SYSTEM_SET", 1));
  auto toggle = client_.nextOf(SIMCONNECT_RECV_ID_EVENT);
  ASSERT_TRUE(toggle);
  // An event message holds the group id at byte 12, the client's own event id at 16 and the data
  // at 20.
  EXPECT_EQ(toggle->field(12), 1008u);
  EXPECT_EQ(toggle->field(16), 37u);
  EXPECT_EQ(toggle->field(20), 3u);
  auto set = client_.nextOf(SIMCONNECT_RECV_ID_EVENT);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->field(16), 36u);
  EXPECT_EQ(set->field(20), 1u);
  // Mapping alone is no subscription. The other client's messages up to the barrier may include
  // its open message but no event.
  for (const auto& message : other.barrier()) EXPECT_NE(message.id(), SIMCONNECT_RECV_ID_EVENT);

  // An event one client sends reaches the subscribers too.
  SimConnect_TransmitClientEvent(other.handle(), 0, 5, 9, 0, SIMCONNECT_EVENT_FLAG_GROUPID_IS_PRIORITY);
  // The sender knows the event as 5, the receiver as 37. The host matches the two by event name
  // and delivers the receiver's id, with the data 9 unchanged.
  auto relayed = client_.nextOf(SIMCONNECT_RECV_ID_EVENT);
  ASSERT_TRUE(relayed);
  EXPECT_EQ(relayed->field(16), 37u);
  EXPECT_EQ(relayed->field(20), 9u);
  EXPECT_FALSE(host_.fireEvent("NO_SUCH_EVENT", 1));
}

TEST_F(AiObjects, EventMistakesComeBackAsExceptions) {
  // Four of these six calls are refused and two are accepted, and the accepted ones send nothing
  // back. The exceptions come in the order of the calls, which the expected list relies on. Id 3
  // has to be transmitted before the last line maps it, or it would no longer be unmapped.
  SimConnect_MapClientEventToSimEvent(h(), 1, "GEAR_UPP");
  SimConnect_MapClientEventToSimEvent(h(), 2, "GEAR_UP");
  SimConnect_MapClientEventToSimEvent(h(), 2, "GEAR_DOWN");     // id taken
  SimConnect_TransmitClientEvent(h(), 0, 3, 1, 0, 16);          // never mapped
  SimConnect_TransmitClientEvent(h(), 4242, 2, 1, 0, 16);       // no such object
  SimConnect_MapClientEventToSimEvent(h(), 3, "Custom.Event");  // custom events are accepted
  // The index tells the unmapped event (argument 2) from the missing object (argument 1).
  const std::pair<DWORD, DWORD> expected[] = {{SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED, 2},
                                              {SIMCONNECT_EXCEPTION_EVENT_ID_DUPLICATE, 1},
                                              {SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 2},
                                              {SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 1}};
  for (const auto& [code, index] : expected) {
    auto exception = client_.nextOf(SIMCONNECT_RECV_ID_EXCEPTION);
    ASSERT_TRUE(exception);
    EXPECT_EQ(exception->field(12), code);
    EXPECT_EQ(exception->field(20), index);
  }
  // Success has no message of its own, so the host's record of the last call is the place to see
  // that no exception was raised.
  auto custom = processed(host_, "traffic", client_.lastSendId());
  ASSERT_TRUE(custom);
  EXPECT_EQ(custom->exception, 0u);
}

TEST(Liveries, TheListArrivesInPartsNumberedOutOfTheirCount) {
  HostOptions options = manualOptions();
  // The tests that use the fixture share fixed options, so this one builds its own host. A part
  // size of 8 forces the list to be split and leaves the last part partly filled.
  options.liveryEntriesPerMessage = 8;
  SimHost host(options);
  Client client(host.address(), "liveries");
  ASSERT_TRUE(client.ok());
  ASSERT_EQ(
      SimConnect_EnumerateSimObjectsAndLiveries(client.handle(), 77, SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT),
      S_OK);
  std::vector<std::pair<std::string, std::string>> entries;
  std::vector<DWORD> parts;
  for (;;) {
    auto part = client.nextOf(SIMCONNECT_RECV_ID_ENUMERATE_SIMOBJECT_AND_LIVERY_LIST);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->field(12), 77u);
    // In a list message the number of entries is at byte 16, the number of this part at 20, the
    // count of parts at 24, and the entries start at 28.
    const DWORD size = part->field(16);
    // An entry is two text fields of 256 bytes, the title and then the livery. A full part of 8
    // entries has 28 + 4096 = 4124 bytes, and the last part with 4 entries has 2076, so parts are
    // not padded.
    EXPECT_EQ(part->bytes.size(), 28u + 512u * size);
    for (DWORD i = 0; i < size; ++i)
      entries.emplace_back(part->text(28 + 512 * i, 256), part->text(28 + 512 * i + 256, 256));
    parts.push_back(part->field(20));
    EXPECT_EQ(part->field(24), 4u);  // 28 aeroplane liveries in parts of 8
    // Parts are numbered from 0, so part 3 of 4 ends the loop. Reading on would wait for a message
    // that never comes.
    if (part->field(20) + 1 >= part->field(24)) break;
  }
  EXPECT_EQ(parts, (std::vector<DWORD>{0, 1, 2, 3}));
  ASSERT_EQ(entries.size(), 28u);
  EXPECT_EQ(entries.front(), (std::pair<std::string, std::string>{"Corvane Jet 320", "House"}));
  // Helicopters are their own type.
  for (const auto& [title, livery] : entries) EXPECT_NE(title, "Rotor Utility 145");
  SimConnect_EnumerateSimObjectsAndLiveries(client.handle(), 78, SIMCONNECT_SIMOBJECT_TYPE_HELICOPTER);
  auto helicopters = client.nextOf(SIMCONNECT_RECV_ID_ENUMERATE_SIMOBJECT_AND_LIVERY_LIST);
  ASSERT_TRUE(helicopters);
  // Three entries fit below the limit of 8, so the whole list is one part.
  EXPECT_EQ(helicopters->field(16), 3u);
  EXPECT_EQ(helicopters->field(24), 1u);
  SimConnect_EnumerateSimObjectsAndLiveries(client.handle(), 79, SIMCONNECT_SIMOBJECT_TYPE_BOAT);
  auto boats = client.nextOf(SIMCONNECT_RECV_ID_ENUMERATE_SIMOBJECT_AND_LIVERY_LIST);
  ASSERT_TRUE(boats);
  EXPECT_EQ(boats->text(28, 256), "Harbour Ferry");
  // Past the last object type, inside the enumeration's range.
  SimConnect_EnumerateSimObjectsAndLiveries(client.handle(), 80, static_cast<SIMCONNECT_SIMOBJECT_TYPE>(7));
  auto refused = client.nextOf(SIMCONNECT_RECV_ID_EXCEPTION);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->field(12), SIMCONNECT_EXCEPTION_INVALID_ENUM);
}

}  // namespace
}  // namespace simhost::test
