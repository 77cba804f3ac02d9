// Data definitions and requests end to end: packing of every datum type, periods, the changed-only
// flag, units, writes, and the user's aircraft flying its scenario.
#include <cmath>

#include "test_client.h"

namespace simhost::test {
namespace {

// Each test gets its own host and one connection named "data", the name the tests pass to
// processed() to look up their calls. Time moves in these tests through host_.step(), so frame
// counts and clock differences can be checked exactly.
class DataRequests : public ::testing::Test {
 protected:
  DataRequests() : host_(manualOptions()), client_(host_.address(), "data") {}
  // A fatal assertion here keeps the test body from running. The scenario is paused because
  // several tests set the altitude, step, and then expect that exact value back; ZULU TIME still
  // advances with the steps.
  void SetUp() override {
    ASSERT_TRUE(client_.ok());
    ASSERT_TRUE(client_.nextOf(SIMCONNECT_RECV_ID_OPEN));
    host_.setScenarioPaused(true);
  }
  [[nodiscard]] HANDLE h() const { return client_.handle(); }
  // Every object-data message for `request` the host sent before it processed a marker sent now.
  std::vector<Received> answers(DWORD request) {
    // Messages of other kinds or for other requests are dropped here. A test that needs several
    // requests from the same stretch of frames must call answersByRequest() once instead of
    // calling this once per request.
    std::vector<Received> out;
    for (auto& message : client_.barrier()) {
      if (message.id() == SIMCONNECT_RECV_ID_SIMOBJECT_DATA && message.field(12) == request)
        out.push_back(message);
    }
    return out;
  }
  std::map<DWORD, std::vector<Received>> answersByRequest() {
    // One barrier serves all requests, grouped by the request id at offset 12. A request that got
    // nothing has no entry, and operator[] then yields an empty vector, so size() reads as 0.
    std::map<DWORD, std::vector<Received>> out;
    for (auto& message : client_.barrier()) {
      if (message.id() == SIMCONNECT_RECV_ID_SIMOBJECT_DATA) out[message.field(12)].push_back(message);
    }
    return out;
  }

  // Declared before client_ because the client's constructor needs the host's address. Members are
  // destroyed in reverse order, so the client goes away while the host still exists.
  SimHost host_;
  Client client_;
};

TEST_F(DataRequests, EveryDatumTypeIsPackedInOrderWithoutPadding) {
  ASSERT_TRUE(host_.setNumber(0, "CAMERA STATE", 5));
  ASSERT_TRUE(host_.setString(0, "ATC ID", "N320CV"));
  // The order of these calls is the order of the values in the answer. The checks below walk the
  // payload in the same order, so a datum added or moved here must be added or moved there too.
  SimConnect_AddToDataDefinition(h(), 1, "CAMERA STATE", "", SIMCONNECT_DATATYPE_INT32);
  SimConnect_AddToDataDefinition(h(), 1, "ZULU TIME", "seconds", SIMCONNECT_DATATYPE_INT64);
  SimConnect_AddToDataDefinition(h(), 1, "PLANE ALTITUDE", "feet", SIMCONNECT_DATATYPE_FLOAT32);
  SimConnect_AddToDataDefinition(h(), 1, "PLANE LATITUDE", "degrees", SIMCONNECT_DATATYPE_FLOAT64);
  SimConnect_AddToDataDefinition(h(), 1, "ATC ID", "", SIMCONNECT_DATATYPE_STRING8);
  SimConnect_AddToDataDefinition(h(), 1, "ATC TYPE", "", SIMCONNECT_DATATYPE_STRING32);
  SimConnect_AddToDataDefinition(h(), 1, "ATC MODEL", "", SIMCONNECT_DATATYPE_STRING64);
  SimConnect_AddToDataDefinition(h(), 1, "ATC AIRLINE", "", SIMCONNECT_DATATYPE_STRING128);
  SimConnect_AddToDataDefinition(h(), 1, "TITLE", "", SIMCONNECT_DATATYPE_STRING256);
  SimConnect_AddToDataDefinition(h(), 1, "LIVERY NAME", "", SIMCONNECT_DATATYPE_STRING260);
  SimConnect_AddToDataDefinition(h(), 1, "Initial Position", nullptr, SIMCONNECT_DATATYPE_INITPOSITION);
  SimConnect_RequestDataOnSimObject(h(), 11, 1, SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_ONCE);
  auto got = answers(11);
  ASSERT_EQ(got.size(), 1u);
  const Received& m = got[0];
  // The sum is 828 bytes, the last 56 being the position structure: six doubles and two 32-bit
  // values. Natural alignment would put 4 bytes of padding between the leading INT32 and the
  // INT64, and the size check would fail.
  const std::size_t payload = 4 + 8 + 4 + 8 + 8 + 32 + 64 + 128 + 256 + 260 + 56;
  ASSERT_EQ(m.bytes.size(), 40 + payload);
  EXPECT_EQ(m.field(16), 1u);   // the user's own object id
  EXPECT_EQ(m.field(20), 1u);   // definition
  EXPECT_EQ(m.field(36), 11u);  // datums
  // The values start after the 40-byte header, and this offset grows by each field's width. The
  // INT64 therefore sits at 44, which is not a multiple of 8.
  std::size_t at = 40;
  EXPECT_EQ(m.at<std::int32_t>(at), 5);
  at += 4;
  // The host is not stepped between the request and this read, so both sides describe the same
  // instant. The cast drops any fraction of a second before comparing.
  EXPECT_EQ(m.at<std::int64_t>(at), static_cast<std::int64_t>(*host_.getNumber(0, "ZULU TIME")));
  at += 8;
  EXPECT_FLOAT_EQ(m.at<float>(at), static_cast<float>(*host_.getNumber(0, "PLANE ALTITUDE", "feet")));
  at += 4;
  EXPECT_DOUBLE_EQ(m.at<double>(at), *host_.getNumber(0, "PLANE LATITUDE", "degrees"));
  at += 8;
  EXPECT_EQ(m.text(at, 8), "N320CV");
  at += 8;
  EXPECT_EQ(m.text(at, 32), "CORVANE");
  at += 32;
  EXPECT_EQ(m.text(at, 64), "CJ320");
  at += 64;
  EXPECT_EQ(m.text(at, 128), "CEDAR VALLEY");
  at += 128;
  EXPECT_EQ(m.text(at, 256), "Corvane Jet 320");
  at += 256;
  EXPECT_EQ(m.text(at, 260), "Cedar Valley Air");
  at += 260;
  const auto position = m.at<SIMCONNECT_DATA_INITPOSITION>(at);
  EXPECT_DOUBLE_EQ(position.Latitude, *host_.getNumber(0, "PLANE LATITUDE", "degrees"));
  EXPECT_DOUBLE_EQ(position.Longitude, *host_.getNumber(0, "PLANE LONGITUDE", "degrees"));
  EXPECT_EQ(position.OnGround, 1u);
}

TEST_F(DataRequests, StringsAreCutToTheirFieldAndAlwaysTerminated) {
  ASSERT_TRUE(host_.setString(0, "ATC ID", "ABCDEFGHIJK"));  // 11 bytes into an 8-byte field
  SimConnect_AddToDataDefinition(h(), 1, "ATC ID", "", SIMCONNECT_DATATYPE_STRING8);
  SimConnect_RequestDataOnSimObject(h(), 1, 1, 0, SIMCONNECT_PERIOD_ONCE);
  auto got = answers(1);
  ASSERT_EQ(got.size(), 1u);
  // 40 header bytes plus the fixed 8-byte field; the length of the text does not change the record
  // size.
  ASSERT_EQ(got[0].bytes.size(), 48u);
  EXPECT_EQ(got[0].text(40, 8), "ABCDEFG");
  // Byte 47 is the last of the field (40 + 7). It is checked on the raw bytes so that the
  // terminator is proven without relying on how text() finds the end of a string.
  EXPECT_EQ(got[0].bytes[47], std::byte{0});
}

TEST_F(DataRequests, PeriodsAnswerOnceEachFrameAndEachSecond) {
  SimConnect_AddToDataDefinition(h(), 1, "ZULU TIME", "seconds", SIMCONNECT_DATATYPE_FLOAT64);
  SimConnect_RequestDataOnSimObject(h(), 1, 1, 0, SIMCONNECT_PERIOD_ONCE);
  SimConnect_RequestDataOnSimObject(h(), 2, 1, 0, SIMCONNECT_PERIOD_VISUAL_FRAME);
  SimConnect_RequestDataOnSimObject(h(), 3, 1, 0, SIMCONNECT_PERIOD_SIM_FRAME);
  SimConnect_RequestDataOnSimObject(h(), 4, 1, 0, SIMCONNECT_PERIOD_SECOND);
  // Waits until the host has handled the last of the four requests. Stepping earlier could run
  // frames before a request is registered, and the counts of 75 and 3 would come out short.
  ASSERT_TRUE(processed(host_, "data", client_.lastSendId()));
  host_.step(75);  // 2.5 s at 30 frames per second
  auto byRequest = answersByRequest();
  EXPECT_EQ(byRequest[1].size(), 1u);  // answered at once, never again
  EXPECT_EQ(byRequest[2].size(), 75u);
  EXPECT_EQ(byRequest[3].size(), 75u);
  // The next one would fall on frame 91, beyond the 75 frames stepped.
  ASSERT_EQ(byRequest[4].size(), 3u);  // frames 1, 31 and 61
  EXPECT_NEAR(byRequest[4][1].at<double>(40) - byRequest[4][0].at<double>(40), 1.0, 1e-6);
  EXPECT_NEAR(byRequest[4][2].at<double>(40) - byRequest[4][1].at<double>(40), 1.0, 1e-6);
  EXPECT_NEAR(byRequest[2][1].at<double>(40) - byRequest[2][0].at<double>(40), 1.0 / 30, 1e-6);

  // Period "never" ends a request; a new request with the same id replaces the old one.
  SimConnect_RequestDataOnSimObject(h(), 2, 1, 0, SIMCONNECT_PERIOD_NEVER);
  SimConnect_RequestDataOnSimObject(h(), 3, 1, 0, SIMCONNECT_PERIOD_SECOND);
  ASSERT_TRUE(processed(host_, "data", client_.lastSendId()));
  // These are frames 76 to 105. Request 4 last answered on frame 61 and is due again on 91, hence
  // one answer; the new request 3 fits just one second into 30 frames.
  host_.step(30);
  auto after = answersByRequest();
  EXPECT_EQ(after[2].size(), 0u);
  EXPECT_EQ(after[3].size(), 1u);  // once a second now, not every frame
  EXPECT_EQ(after[4].size(), 1u);
}

TEST_F(DataRequests, OriginIntervalAndLimitShapeAPeriodicRequest) {
  SimConnect_AddToDataDefinition(h(), 1, "ZULU TIME", "seconds", SIMCONNECT_DATATYPE_FLOAT64);
  // Skip 2 frames, then every third frame, 3 times at most.
  SimConnect_RequestDataOnSimObject(h(), 5, 1, 0, SIMCONNECT_PERIOD_VISUAL_FRAME, 0, 2, 2, 3);
  // The request above passes origin 2, interval 2 and limit 3. An interval of 2 means two silent
  // frames between answers, so the answers are three frames apart.
  ASSERT_TRUE(processed(host_, "data", client_.lastSendId()));
  // Read after the request is registered and before the first step, so it is the clock at frame 0
  // of the sequence.
  const double start = *host_.getNumber(0, "ZULU TIME");
  // 20 frames leave room for answers on frames 12, 15 and 18 as well, so getting only three shows
  // that the limit ended the request.
  host_.step(20);
  auto got = answers(5);
  ASSERT_EQ(got.size(), 3u);
  for (std::size_t i = 0; i < got.size(); ++i) {
    // The answers belong to frames 3, 6 and 9, which are 0.1, 0.2 and 0.3 seconds after the start
    // at 30 frames per second.
    EXPECT_NEAR(got[i].at<double>(40) - start, (3 + 3 * static_cast<double>(i)) / 30.0, 1e-6) << i;
  }
}

TEST_F(DataRequests, ChangedOnlyRequestsStaySilentUntilAValueMovesPastItsEpsilon) {
  SimConnect_AddToDataDefinition(h(), 1, "CAMERA STATE", "", SIMCONNECT_DATATYPE_INT32);
  // The last argument is the epsilon, 10 feet. The camera state keeps the default, so a change of
  // one whole step is enough for it.
  SimConnect_AddToDataDefinition(h(), 1, "PLANE ALTITUDE", "feet", SIMCONNECT_DATATYPE_FLOAT64, 10.0f);
  SimConnect_RequestDataOnSimObject(h(), 1, 1, 0, SIMCONNECT_PERIOD_VISUAL_FRAME,
                                    SIMCONNECT_DATA_REQUEST_FLAG_CHANGED);
  ASSERT_TRUE(processed(host_, "data", client_.lastSendId()));
  host_.step(5);
  EXPECT_EQ(answers(1).size(), 1u);  // the first frame always answers
  const double altitude = *host_.getNumber(0, "PLANE ALTITUDE", "feet");
  // A move of 5 feet stays under the epsilon of 10, and none of the next five frames may answer.
  ASSERT_TRUE(host_.setNumber(0, "PLANE ALTITUDE", altitude + 5, "feet"));  // within epsilon
  host_.step(5);
  EXPECT_EQ(answers(1).size(), 0u);
  // This is 25 feet from the value last sent and 20 feet from the one just set, so it passes the
  // epsilon whichever of the two is the reference.
  ASSERT_TRUE(host_.setNumber(0, "PLANE ALTITUDE", altitude + 25, "feet"));
  host_.step(5);
  auto moved = answers(1);
  // Five frames but one answer: once sent, the new altitude becomes the value that later frames
  // are compared with.
  ASSERT_EQ(moved.size(), 1u);
  // Without the tagged flag the whole definition is sent even if one datum changed, so the
  // altitude still follows the 4-byte camera state at 40 + 4.
  EXPECT_DOUBLE_EQ(moved[0].at<double>(44), altitude + 25);
  // The text command must trigger a changed-only answer just as setNumber() does.
  ASSERT_EQ(host_.command("set 0 \"CAMERA STATE\" 3"), "ok");
  host_.step(5);
  auto camera = answers(1);
  ASSERT_EQ(camera.size(), 1u);
  EXPECT_EQ(camera[0].at<std::int32_t>(40), 3);
  // The header repeats the flags the request was made with.
  EXPECT_EQ(camera[0].field(24), SIMCONNECT_DATA_REQUEST_FLAG_CHANGED);
}

TEST_F(DataRequests, TaggedChangedRequestsCarryOnlyTheChangedDatums) {
  // The last two arguments are the epsilon, 0, and the datum id. The ids 100 and 200 are the tags
  // that precede each value in a tagged answer.
  SimConnect_AddToDataDefinition(h(), 1, "CAMERA STATE", "", SIMCONNECT_DATATYPE_INT32, 0, 100);
  SimConnect_AddToDataDefinition(h(), 1, "LIGHT NAV", "Bool", SIMCONNECT_DATATYPE_INT32, 0, 200);
  SimConnect_RequestDataOnSimObject(
      h(), 1, 1, 0, SIMCONNECT_PERIOD_VISUAL_FRAME,
      SIMCONNECT_DATA_REQUEST_FLAG_CHANGED | SIMCONNECT_DATA_REQUEST_FLAG_TAGGED);
  ASSERT_TRUE(processed(host_, "data", client_.lastSendId()));
  host_.step(1);
  auto first = answers(1);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].field(36), 2u);
  // Two datums of 8 bytes each, a 4-byte tag and a 4-byte value. The first answer carries both
  // because nothing has been sent before.
  EXPECT_EQ(first[0].bytes.size(), 40u + 16u);
  ASSERT_TRUE(host_.setNumber(0, "LIGHT NAV", 1));
  host_.step(1);
  auto second = answers(1);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].field(36), 1u);
  ASSERT_EQ(second[0].bytes.size(), 48u);
  // With one changed datum the tag is at 40 and its value at 44. The position no longer tells
  // which variable it is, so a reader has to go by the tag.
  EXPECT_EQ(second[0].field(40), 200u);
  EXPECT_EQ(second[0].at<std::int32_t>(44), 1);
}

TEST_F(DataRequests, UnitsConvertTheStoredValue) {
  ASSERT_TRUE(host_.setNumber(0, "PLANE ALTITUDE", 1000, "feet"));
  ASSERT_TRUE(host_.setNumber(0, "PLANE LATITUDE", 45, "degrees"));
  ASSERT_TRUE(host_.setNumber(0, "COM ACTIVE FREQUENCY:1", 121.5, "MHz"));
  ASSERT_TRUE(host_.setNumber(0, "GEAR LEFT POSITION", 100, "percent"));
  ASSERT_TRUE(host_.setNumber(0, "VERTICAL SPEED", 600, "feet per minute"));
  ASSERT_TRUE(host_.setNumber(0, "AIRSPEED INDICATED", 100, "knots"));
  // Set in the millibar variable without a unit and read below through the HG variable in inHg,
  // which shows that both names expose one setting.
  ASSERT_TRUE(host_.setNumber(0, "KOHLSMAN SETTING MB:1", 1013.25));
  struct Case {
    const char* variable;
    const char* unit;
    double expected;
  };
  // Expected values follow from the settings above: 600 feet per minute is 10 feet per second, and
  // 100 knots is 185.2 km/h. Spellings such as "Feet" and "Mhz" show that case is ignored. The
  // ZULU TIME rows hold only while no frame has been stepped.
  const Case cases[] = {
      {"PLANE ALTITUDE", "meters", 304.8},
      {"PLANE ALTITUDE", "Feet", 1000},
      {"PLANE ALTITUDE", "", 1000},
      {"PLANE LATITUDE", "radians", M_PI / 4},
      {"PLANE LATITUDE", "", M_PI / 4},  // the variable's own unit
      {"COM ACTIVE FREQUENCY:1", "Mhz", 121.5},
      {"COM ACTIVE FREQUENCY:1", "KHz", 121500},
      {"COM ACTIVE FREQUENCY:1", "Hz", 121500000},
      {"GEAR LEFT POSITION", "percent over 100", 1},
      {"GEAR LEFT POSITION", "percent", 100},
      {"VERTICAL SPEED", "feet per second", 10},
      {"AIRSPEED INDICATED", "meters per second", 51.4444444},
      {"AIRSPEED INDICATED", "kilometers per hour", 185.2},
      {"KOHLSMAN SETTING HG:1", "inHg", 29.9212524},
      {"ZULU TIME", "hours", 52200 / 3600.0},
      {"ZULU TIME", "number", 52200},
      {"WING SPAN", "meters", 117.4 * 0.3048},
      {"SIM ON GROUND", "Bool", 1},
  };
  // All rows go into one definition, so row i is read back at offset 40 + 8 * i. A refused row
  // would make the whole definition unusable, not just that row.
  for (const Case& c : cases) {
    SimConnect_AddToDataDefinition(h(), 1, c.variable, c.unit, SIMCONNECT_DATATYPE_FLOAT64);
  }
  SimConnect_RequestDataOnSimObject(h(), 1, 1, 0, SIMCONNECT_PERIOD_ONCE);
  auto got = answers(1);
  ASSERT_EQ(got.size(), 1u);
  ASSERT_EQ(got[0].bytes.size(), 40 + 8 * std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // The tolerance grows with the value: 1e-6 for an expected 1, but 121.5 for the frequency in
    // Hz. A fixed tolerance would be too strict for large numbers or too loose for small ones.
    EXPECT_NEAR(got[0].at<double>(40 + 8 * i), cases[i].expected,
                1e-6 * std::max(1.0, std::fabs(cases[i].expected)))
        << cases[i].variable << " in " << cases[i].unit;
  }
}

TEST_F(DataRequests, WhatTheSimulatorRefusesComesBackAsExceptions) {
  struct Case {
    const char* variable;
    const char* unit;
    SIMCONNECT_DATATYPE type;
    DWORD exception;
    // Position of the offending argument, counted from 1 after the handle: 2 is the variable name,
    // 3 the unit, 4 the data type.
    DWORD index;
  };
  // Each row has a single fault. A wrong index suffix, whether out of range or on a variable that
  // takes none, is reported against the name, while a unit of the wrong dimension is reported
  // against the unit.
  const Case cases[] = {
      {"PLANE ALTITUDES", "feet", SIMCONNECT_DATATYPE_FLOAT64, SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED, 2},
      {"PLANE ALTITUDE", "furlongs", SIMCONNECT_DATATYPE_FLOAT64, SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED, 3},
      {"PLANE ALTITUDE", "knots", SIMCONNECT_DATATYPE_FLOAT64, SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED, 3},
      {"SIM ON GROUND", "feet", SIMCONNECT_DATATYPE_INT32, SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED, 3},
      {"ATC TYPE", "", SIMCONNECT_DATATYPE_FLOAT64, SIMCONNECT_EXCEPTION_INVALID_DATA_TYPE, 4},
      {"PLANE ALTITUDE", "feet", SIMCONNECT_DATATYPE_STRING8, SIMCONNECT_EXCEPTION_INVALID_DATA_TYPE, 4},
      // A type of the simulator's that the stand-in does not serve.
      {"PLANE ALTITUDE", "feet", static_cast<SIMCONNECT_DATATYPE>(11), SIMCONNECT_EXCEPTION_INVALID_DATA_TYPE,
       4},
      {"COM ACTIVE FREQUENCY:4", "MHz", SIMCONNECT_DATATYPE_FLOAT64, SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED,
       2},
      {"PLANE ALTITUDE:1", "feet", SIMCONNECT_DATATYPE_FLOAT64, SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED, 2},
  };
  // Every row needs a fresh id, because a refused definition stays refused and would spoil the
  // next row.
  DWORD definition = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + " / " + c.unit);
    SimConnect_AddToDataDefinition(h(), definition, c.variable, c.unit, c.type);
    // Saved before the request below is sent, since that call changes lastSendId(). The first
    // exception must point at the definition call.
    const DWORD sendId = client_.lastSendId();
    // A refused definition stays refused: requests on it are refused and answer nothing.
    SimConnect_RequestDataOnSimObject(h(), definition, definition, 0, SIMCONNECT_PERIOD_ONCE);
    auto first = client_.nextOf(SIMCONNECT_RECV_ID_EXCEPTION);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->field(12), c.exception);
    EXPECT_EQ(first->field(16), sendId);
    EXPECT_EQ(first->field(20), c.index);
    // next() and not nextOf(): the request's refusal has to be the very next message, so an
    // object-data answer in between would fail the test.
    auto second = client_.next();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->id(), SIMCONNECT_RECV_ID_EXCEPTION);
    EXPECT_EQ(second->field(12), SIMCONNECT_EXCEPTION_DEFINITION_ERROR);
    ++definition;
  }
  struct Request {
    DWORD definition;
    DWORD object;
    SIMCONNECT_PERIOD period;
    DWORD flags;
    DWORD exception;
  };
  // A valid definition, so that in the rows that use it the refusal comes from the object, the
  // period or the flags.
  SimConnect_AddToDataDefinition(h(), 1, "PLANE ALTITUDE", "feet");
  for (const Request& r :
       {Request{77, 0, SIMCONNECT_PERIOD_ONCE, 0, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID},
        Request{1, 4242, SIMCONNECT_PERIOD_ONCE, 0, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID},
        // Past the last period, inside the enumeration's range.
        Request{1, 0, static_cast<SIMCONNECT_PERIOD>(7), 0, SIMCONNECT_EXCEPTION_INVALID_ENUM},
        Request{1, 0, SIMCONNECT_PERIOD_ONCE, 8, SIMCONNECT_EXCEPTION_INVALID_ENUM}}) {
    SimConnect_RequestDataOnSimObject(h(), 1, r.definition, r.object, r.period, r.flags);
    auto exception = client_.nextOf(SIMCONNECT_RECV_ID_EXCEPTION);
    ASSERT_TRUE(exception);
    EXPECT_EQ(exception->field(12), r.exception);
  }
}

TEST_F(DataRequests, WritesReachTheObjectAndAreLoggedByVariable) {
  SimConnect_AddToDataDefinition(h(), 16, "TRANSPONDER CODE:1", "", SIMCONNECT_DATATYPE_INT32);
  SimConnect_AddToDataDefinition(h(), 16, "TRANSPONDER STATE:1", "", SIMCONNECT_DATATYPE_INT32);
  // Packed in definition order, two INT32 values in 8 bytes. 0x7000 is 28672 in decimal, the form
  // the call log shows below.
  const std::int32_t block[] = {0x7000, 4};
  SimConnect_SetDataOnSimObject(h(), 16, 0, 0, 0, sizeof block, const_cast<std::int32_t*>(block));
  auto call = processed(host_, "data", client_.lastSendId());
  ASSERT_TRUE(call);
  EXPECT_EQ(call->exception, 0u);
  EXPECT_EQ(call->arg("TRANSPONDER CODE:1"), "28672");
  EXPECT_EQ(host_.getNumber(0, "TRANSPONDER CODE:1"), 0x7000);
  EXPECT_EQ(host_.getNumber(0, "TRANSPONDER STATE:1"), 4);

  // The block must have the definition's size; a read-only variable refuses the write.
  SimConnect_SetDataOnSimObject(h(), 16, 0, 0, 0, 4, const_cast<std::int32_t*>(block));
  auto mismatch = client_.nextOf(SIMCONNECT_RECV_ID_EXCEPTION);
  ASSERT_TRUE(mismatch);
  EXPECT_EQ(mismatch->field(12), SIMCONNECT_EXCEPTION_SIZE_MISMATCH);
  SimConnect_AddToDataDefinition(h(), 17, "WING SPAN", "feet");
  double span = 1;
  // The size matches the single FLOAT64 datum, so the refusal can only come from the variable
  // being read-only.
  SimConnect_SetDataOnSimObject(h(), 17, 0, 0, 0, sizeof span, &span);
  auto readOnly = client_.nextOf(SIMCONNECT_RECV_ID_EXCEPTION);
  ASSERT_TRUE(readOnly);
  EXPECT_EQ(readOnly->field(12), SIMCONNECT_EXCEPTION_DATA_ERROR);
  EXPECT_NEAR(*host_.getNumber(0, "WING SPAN", "feet"), 117.4, 1e-9);
}

TEST_F(DataRequests, LocalVariablesAreCreatedOnFirstWriteAndReadBack) {
  SimConnect_AddToDataDefinition(h(), 27, "L:FSDT_GSX_SET_REMOTECONTROL", "number",
                                 SIMCONNECT_DATATYPE_FLOAT32);
  SimConnect_AddToDataDefinition(h(), 28, "L:FSDT_GSX_PUSHBACK_STATUS", "", SIMCONNECT_DATATYPE_FLOAT32);
  SimConnect_RequestDataOnSimObject(h(), 28, 28, 0, SIMCONNECT_PERIOD_ONCE);
  // A local variable nobody has written reads as zero instead of raising an exception.
  auto unset = answers(28);
  ASSERT_EQ(unset.size(), 1u);
  EXPECT_EQ(unset[0].at<float>(40), 0.0f);
  float value = 2.0f;
  SimConnect_SetDataOnSimObject(h(), 27, 0, 0, 0, sizeof value, &value);
  // Sent right after the write without waiting. The test relies on the host handling one
  // connection's calls in order, so the read sees the written 2.0.
  SimConnect_RequestDataOnSimObject(h(), 27, 27, 0, SIMCONNECT_PERIOD_ONCE);
  auto read = answers(27);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].at<float>(40), 2.0f);
  EXPECT_EQ(host_.command("set 0 \"L:FSDT_GSX_PUSHBACK_STATUS\" 5"), "ok");
  SimConnect_RequestDataOnSimObject(h(), 28, 28, 0, SIMCONNECT_PERIOD_ONCE);
  auto commanded = answers(28);
  ASSERT_EQ(commanded.size(), 1u);
  EXPECT_EQ(commanded[0].at<float>(40), 5.0f);
}

TEST(Scenario, TheUserAircraftMovesAndItsClockRuns) {
  // Builds its own host instead of using the fixture, which would pause the scenario and keep the
  // aircraft still.
  SimHost host(manualOptions());
  Client client(host.address(), "scenario");
  ASSERT_TRUE(client.ok());
  HANDLE h = client.handle();
  // The order fixes the offsets used below: latitude 40, longitude 48, heading 56, altitude 64,
  // airspeed 72, zulu time 80 and the on-ground flag 88. All but the flag are 8-byte doubles.
  for (const char* variable : {"PLANE LATITUDE", "PLANE LONGITUDE", "PLANE HEADING DEGREES TRUE"}) {
    SimConnect_AddToDataDefinition(h, 1, variable, "degrees");
  }
  SimConnect_AddToDataDefinition(h, 1, "PLANE ALTITUDE", "feet");
  SimConnect_AddToDataDefinition(h, 1, "AIRSPEED INDICATED", "knots");
  SimConnect_AddToDataDefinition(h, 1, "ZULU TIME", "number");
  SimConnect_AddToDataDefinition(h, 1, "SIM ON GROUND", "", SIMCONNECT_DATATYPE_INT32);
  SimConnect_RequestDataOnSimObject(h, 1, 1, 0, SIMCONNECT_PERIOD_SECOND);
  ASSERT_TRUE(processed(host, "scenario", client.lastSendId()));
  // Taxiing out, then the take-off roll and climb (keyframes at 100 s and 150 s).
  host.step(30 * 150);
  std::vector<Received> data;
  for (auto& s : client.barrier()) {
    if (s.id() == SIMCONNECT_RECV_ID_SIMOBJECT_DATA && s.field(12) == 1) data.push_back(s);
  }
  ASSERT_EQ(data.size(), 150u);
  for (std::size_t i = 1; i < data.size(); ++i) {
    EXPECT_NEAR(data[i].at<double>(80) - data[i - 1].at<double>(80), 1.0, 1e-6) << "zulu time at " << i;
  }
  EXPECT_NE(data[10].at<double>(40), data[50].at<double>(40));  // moved
  // At about 50 s the aircraft is well before the 100 s keyframe; the last sample, at about 149 s,
  // is in the climb.
  EXPECT_EQ(data[50].at<std::int32_t>(88), 1);                  // still on the ground
  EXPECT_EQ(data[149].at<std::int32_t>(88), 0);                 // airborne
  EXPECT_GT(data[149].at<double>(64), 1000.0);
  EXPECT_GT(data[149].at<double>(72), 150.0);
}

}  // namespace
}  // namespace simhost::test
