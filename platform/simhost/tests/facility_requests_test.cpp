// Facility requests end to end: the hand-made airport streamed through the bridge's full definition
// and compared record by record with its data file, the traffic definition, and refusals.
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "facility_fields.h"
#include "test_client.h"

namespace simhost::test {
namespace {

using nlohmann::json;

// Codes for the names the hand-made airport file uses.
const std::map<std::string, int> kCodes = {
    // designators, surfaces
    {"NONE", 0},
    {"LEFT", 1},
    {"RIGHT", 2},
    {"CENTER", 3},
    {"CONCRETE", 0},
    {"GRASS", 1},
    {"ASPHALT", 4},
    // frequency types
    {"ATIS", 1},
    {"UNICOM", 3},
    {"GROUND", 5},
    {"TOWER", 6},
    {"CLEARANCE", 7},
    {"APPROACH", 8},
    {"DEPARTURE", 9},
    {"AWOS", 12},
    // approach types
    {"ILS", 4},
    {"VORDME", 8},
    {"RNAV", 10},
    // leg types and altitude descriptions
    {"CA", 2},
    {"CF", 4},
    {"DF", 7},
    {"HM", 14},
    {"IF", 15},
    {"TF", 18},
    {"VA", 19},
    {"VM", 22},
    {"AT", 1},
    {"AT OR ABOVE", 2},
    {"AT OR BELOW", 3},
    {"IN BETWEEN", 4},
    // taxi points, paths, parking
    {"NORMAL", 1},
    {"HOLD_SHORT", 2},
    {"ILS_HOLD_SHORT", 3},
    {"FORWARD", 0},
    {"REVERSE", 1},
    {"TAXI", 1},
    {"RUNWAY", 2},
    {"PARKING", 3},
    {"PATH", 4},
    {"CLOSED", 5},
    {"VEHICLE", 6},
    {"GATE_SMALL", 8},
    {"GATE_MEDIUM", 9},
    {"GATE_HEAVY", 10},
    {"RAMP_CARGO", 5},
    {"RAMP_GA_SMALL", 2},
    {"FUEL", 12}};
// Kept apart from kCodes because the same word has another code here: PARKING is 1 as a parking
// name but 3 as a taxi path type.
const std::map<std::string, int> kParkingNames = {{"NONE", 0},  {"PARKING", 1}, {"N_PARKING", 2},
                                                  {"GATE", 10}, {"A", 12},      {"B", 13}};

// Says how a value is encoded and so how many bytes it takes: 8 for kF64, the number in the name
// for the text kinds, and 4 for the counts, characters, suffixes, parking names and plain 32-bit
// values.
enum class F {
  kF64,
  kF32,
  kI32,
  kText8,
  kText32,
  kText64,
  kCount,
  kChar,
  kSuffix,
  kParkingName,
  kRunwayPath
};
struct Field {
  // An empty key means that the item itself is the value, as with airlines and taxi names, which
  // the file lists as plain strings.
  const char* key;  // in the file; for kCount the list whose size it is
  F type;
};

// Record layouts of the full definition, in field order.
const std::map<DWORD, std::vector<Field>> kLayouts = {
    {SIMCONNECT_FACILITY_DATA_AIRPORT,
     {{"latitude", F::kF64},
      {"longitude", F::kF64},
      {"altitude", F::kF64},
      {"runways", F::kCount},
      {"starts", F::kCount},
      {"taxi_points", F::kCount},
      {"taxi_paths", F::kCount},
      {"name", F::kText64},
      {"icao", F::kText8},
      {"region", F::kText8},
      {"magvar", F::kF32}}},
    {SIMCONNECT_FACILITY_DATA_RUNWAY,
     {{"latitude", F::kF64},
      {"longitude", F::kF64},
      {"altitude", F::kF64},
      {"heading", F::kF32},
      {"length", F::kF32},
      {"width", F::kF32},
      {"pattern_altitude", F::kF32},
      {"surface", F::kI32},
      {"primary_number", F::kI32},
      {"primary_designator", F::kI32},
      {"secondary_number", F::kI32},
      {"secondary_designator", F::kI32},
      {"primary_ils_icao", F::kText8}}},
    {SIMCONNECT_FACILITY_DATA_PAVEMENT, {{"length", F::kF32}, {"width", F::kF32}, {"enable", F::kI32}}},
    {SIMCONNECT_FACILITY_DATA_TAXI_PARKING,
     {{"type", F::kI32},
      {"name", F::kParkingName},
      {"suffix", F::kParkingName},
      {"number", F::kI32},
      {"orientation", F::kI32},
      {"heading", F::kF32},
      {"radius", F::kF32},
      {"bias_x", F::kF32},
      {"bias_z", F::kF32},
      {"airlines", F::kCount}}},
    {SIMCONNECT_FACILITY_DATA_TAXI_PARKING_AIRLINE, {{"", F::kText8}}},
    {SIMCONNECT_FACILITY_DATA_TAXI_NAME, {{"", F::kText32}}},
    {SIMCONNECT_FACILITY_DATA_TAXI_PATH,
     {{"type", F::kI32},
      {"runway_number", F::kI32},
      {"runway_designator", F::kI32},
      {"start", F::kI32},
      {"end", F::kI32},
      {"name_index", F::kI32},
      {"width", F::kF32}}},
    {SIMCONNECT_FACILITY_DATA_FREQUENCY, {{"type", F::kI32}, {"frequency", F::kI32}, {"name", F::kText64}}},
    {SIMCONNECT_FACILITY_DATA_TAXI_POINT,
     {{"type", F::kI32}, {"orientation", F::kI32}, {"bias_x", F::kF32}, {"bias_z", F::kF32}}},
    {SIMCONNECT_FACILITY_DATA_START,
     {{"latitude", F::kF64},
      {"longitude", F::kF64},
      {"altitude", F::kF64},
      {"number", F::kI32},
      {"designator", F::kI32}}},
    {SIMCONNECT_FACILITY_DATA_APPROACH,
     {{"type", F::kI32},
      {"suffix", F::kSuffix},
      {"runway_number", F::kI32},
      {"runway_designator", F::kI32},
      {"transitions", F::kCount},
      {"final_legs", F::kCount},
      {"missed_legs", F::kCount}}},
    {SIMCONNECT_FACILITY_DATA_APPROACH_TRANSITION,
     {{"name", F::kText8}, {"type", F::kI32}, {"legs", F::kCount}}},
    {SIMCONNECT_FACILITY_DATA_ARRIVAL,
     {{"name", F::kText8},
      {"enroute_transitions", F::kCount},
      {"runway_transitions", F::kCount},
      {"legs", F::kCount}}},
    {SIMCONNECT_FACILITY_DATA_RUNWAY_TRANSITION,
     {{"runway_number", F::kI32}, {"runway_designator", F::kI32}, {"legs", F::kCount}}},
    {SIMCONNECT_FACILITY_DATA_ENROUTE_TRANSITION, {{"name", F::kText8}, {"legs", F::kCount}}},
};
// Shared by the approach, final and missed leg records. The order matches addLeg(), and the fields
// add up to 80 bytes, so a leg message is 120 bytes with its header.
const std::vector<Field> kLeg = {{"type", F::kI32},
                                 {"fix_icao", F::kText8},
                                 {"fix_region", F::kText8},
                                 {"fix_type", F::kChar},
                                 {"approach_alt_desc", F::kI32},
                                 {"altitude1", F::kF32},
                                 {"altitude2", F::kF32},
                                 {"speed_limit", F::kF32},
                                 {"fix_latitude", F::kF64},
                                 {"fix_longitude", F::kF64},
                                 {"course", F::kF32},
                                 {"theta", F::kF32},
                                 {"is_iaf", F::kI32},
                                 {"is_if", F::kI32},
                                 {"is_faf", F::kI32},
                                 {"is_map", F::kI32}};

// Departures have the same fields as arrivals and borrow that layout. A type without an entry,
// such as a helipad, makes at() throw, so a new record type needs a layout before it can be
// compared.
const std::vector<Field>& layout(DWORD type) {
  if (type == SIMCONNECT_FACILITY_DATA_APPROACH_LEG || type == SIMCONNECT_FACILITY_DATA_FINAL_APPROACH_LEG ||
      type == SIMCONNECT_FACILITY_DATA_MISSED_APPROACH_LEG) {
    return kLeg;
  }
  if (type == SIMCONNECT_FACILITY_DATA_DEPARTURE) return kLayouts.at(SIMCONNECT_FACILITY_DATA_ARRIVAL);
  return kLayouts.at(type);
}

// The file may give a code as a number or by name: 4 and "ASPHALT" give the same result. A name
// missing from kCodes throws and fails the test instead of passing as 0.
double code(const json& value) {
  if (value.is_number()) return value.get<double>();
  return kCodes.at(value.get<std::string>());
}

struct Expected {
  DWORD type;
  // A copy of the item with everything nested in it, so that the count fields can be taken from
  // the sizes of its lists.
  json item;
};

// The records the full definition must stream, in order, read straight from the data file.
std::vector<Expected> expectedRecords(const json& airport) {
  // The airport comes first with the whole file as its item. The rest is depth first: each parent
  // is followed by its children before the next sibling, in the order of the blocks in
  // fullAirportDefinition().
  std::vector<Expected> out{{SIMCONNECT_FACILITY_DATA_AIRPORT, airport}};
  // A key the file leaves out gives an empty array, so it adds no records.
  const auto list = [](const json& parent, const char* key) { return parent.value(key, json::array()); };
  const auto legs = [&](const json& parent, DWORD type, const char* key) {
    for (const auto& leg : list(parent, key)) out.push_back({type, leg});
  };
  for (const auto& runway : list(airport, "runways")) {
    out.push_back({SIMCONNECT_FACILITY_DATA_RUNWAY, runway});
    // Each runway yields six pavement records whether or not the file describes them. A missing
    // one becomes an empty object, which compareRecord() expects to arrive as zeros.
    for (const char* pavement : {"primary_blastpad", "secondary_blastpad", "primary_threshold",
                                 "secondary_threshold", "primary_overrun", "secondary_overrun"}) {
      out.push_back({SIMCONNECT_FACILITY_DATA_PAVEMENT, runway.value(pavement, json::object())});
    }
  }
  for (const auto& parking : list(airport, "taxi_parkings")) {
    out.push_back({SIMCONNECT_FACILITY_DATA_TAXI_PARKING, parking});
    for (const auto& airline : list(parking, "airlines"))
      out.push_back({SIMCONNECT_FACILITY_DATA_TAXI_PARKING_AIRLINE, airline});
  }
  for (const auto& name : list(airport, "taxi_names"))
    out.push_back({SIMCONNECT_FACILITY_DATA_TAXI_NAME, name});
  for (const auto& path : list(airport, "taxi_paths"))
    out.push_back({SIMCONNECT_FACILITY_DATA_TAXI_PATH, path});
  for (const auto& frequency : list(airport, "frequencies"))
    out.push_back({SIMCONNECT_FACILITY_DATA_FREQUENCY, frequency});
  for (const auto& point : list(airport, "taxi_points"))
    out.push_back({SIMCONNECT_FACILITY_DATA_TAXI_POINT, point});
  for (const auto& start : list(airport, "starts")) out.push_back({SIMCONNECT_FACILITY_DATA_START, start});
  // Follows addApproach(): every transition with its legs, then the final legs, then the missed
  // legs. The leg's record type tells these apart, since their layout is the same.
  for (const auto& approach : list(airport, "approaches")) {
    out.push_back({SIMCONNECT_FACILITY_DATA_APPROACH, approach});
    for (const auto& transition : list(approach, "transitions")) {
      out.push_back({SIMCONNECT_FACILITY_DATA_APPROACH_TRANSITION, transition});
      legs(transition, SIMCONNECT_FACILITY_DATA_APPROACH_LEG, "legs");
    }
    legs(approach, SIMCONNECT_FACILITY_DATA_FINAL_APPROACH_LEG, "final_legs");
    legs(approach, SIMCONNECT_FACILITY_DATA_MISSED_APPROACH_LEG, "missed_legs");
  }
  // Arrivals and departures are nested alike and differ only in the list and the record type. Each
  // procedure gives its own legs first, then enroute transitions, then runway transitions, as in
  // addProcedure().
  for (auto [key, type] : {std::pair{"arrivals", SIMCONNECT_FACILITY_DATA_ARRIVAL},
                           std::pair{"departures", SIMCONNECT_FACILITY_DATA_DEPARTURE}}) {
    for (const auto& procedure : list(airport, key)) {
      out.push_back({type, procedure});
      legs(procedure, SIMCONNECT_FACILITY_DATA_APPROACH_LEG, "legs");
      for (const auto& transition : list(procedure, "enroute_transitions")) {
        out.push_back({SIMCONNECT_FACILITY_DATA_ENROUTE_TRANSITION, transition});
        legs(transition, SIMCONNECT_FACILITY_DATA_APPROACH_LEG, "legs");
      }
      for (const auto& transition : list(procedure, "runway_transitions")) {
        out.push_back({SIMCONNECT_FACILITY_DATA_RUNWAY_TRANSITION, transition});
        legs(transition, SIMCONNECT_FACILITY_DATA_APPROACH_LEG, "legs");
      }
    }
  }
  return out;
}

// Compares one streamed record with the file's item, field by field at the published widths.
void compareRecord(const Received& message, const Expected& expected, std::size_t position) {
  // Names the record in every failure below. The item is cut to 120 characters because the
  // airport's item holds the entire file.
  SCOPED_TRACE("record " + std::to_string(position) + " of type " + std::to_string(expected.type) + ": " +
               expected.item.dump().substr(0, 120));
  ASSERT_EQ(message.id(), SIMCONNECT_RECV_ID_FACILITY_DATA);
  // Must be fatal: with another type the layout below would not fit and each field would report a
  // misleading mismatch. It ends only this call, so the caller goes on to the next record.
  ASSERT_EQ(message.field(24), expected.type);
  // Offset of the next field, starting after the 40-byte header. Each case has to advance it by
  // exactly the width it read, or all later fields are compared at the wrong place.
  std::size_t at = 40;
  const json& item = expected.item;
  for (const Field& field : layout(expected.type)) {
    SCOPED_TRACE(field.key);
    // A key the file lacks turns into null, and each case below maps null to the default the host
    // has to send.
    const json value = std::string_view(field.key).empty() ? item : item.value(field.key, json());
    switch (field.type) {
      case F::kF64:
        EXPECT_DOUBLE_EQ(message.at<double>(at), value.is_null() ? 0.0 : value.get<double>());
        at += 8;
        break;
      case F::kF32:
        EXPECT_FLOAT_EQ(message.at<float>(at),
                        value.is_null() ? 0.0f : static_cast<float>(value.get<double>()));
        at += 4;
        break;
      case F::kI32:
        EXPECT_EQ(message.at<std::int32_t>(at), value.is_null() ? 0 : static_cast<std::int32_t>(code(value)));
        at += 4;
        break;
      // The file holds no count; the expected number is the length of the list, so an airport with
      // three runways must announce 3.
      case F::kCount:
        EXPECT_EQ(message.at<std::int32_t>(at),
                  static_cast<std::int32_t>(value.is_null() ? 0 : value.size()));
        at += 4;
        break;
      // One character sent as a 32-bit number: the text's first letter, or 0 if it is absent.
      case F::kChar: {
        const std::string text = value.is_null() ? "" : value.get<std::string>();
        EXPECT_EQ(message.at<std::int32_t>(at), text.empty() ? 0 : text[0]);
        at += 4;
        break;
      }
      // Unlike kChar, an absent suffix is the character '0', which is 48, and not the number 0.
      case F::kSuffix: {
        const std::string text = value.is_null() ? "" : value.get<std::string>();
        EXPECT_EQ(message.at<std::uint32_t>(at), text.empty() ? '0' : static_cast<std::uint32_t>(text[0]));
        at += 4;
        break;
      }
      case F::kParkingName:
        EXPECT_EQ(message.at<std::uint32_t>(at),
                  value.is_null() ? 0u : kParkingNames.at(value.get<std::string>()));
        at += 4;
        break;
      case F::kText8:
      case F::kText32:
      case F::kText64: {
        // Text fields take their full width however short the text is, so the offset moves by the
        // width and not by the length.
        const std::size_t width = field.type == F::kText8 ? 8 : field.type == F::kText32 ? 32 : 64;
        EXPECT_EQ(message.text(at, width), value.is_null() ? "" : value.get<std::string>());
        at += width;
        break;
      }
      case F::kRunwayPath:
        break;
    }
  }
  // After the last field the offset must equal the message size, which catches missing or extra
  // bytes that the field checks cannot see.
  EXPECT_EQ(message.bytes.size(), at) << "record size";
}

class Facilities : public ::testing::Test {
 protected:
  Facilities() : host_(manualOptions()), client_(host_.address(), "facilities") {}
  void SetUp() override {
    ASSERT_TRUE(client_.ok());
    // Taken out of the queue here, because reply() returns whatever arrives up to the end message
    // and an open message would be counted as a record.
    ASSERT_TRUE(client_.nextOf(SIMCONNECT_RECV_ID_OPEN));
  }
  void define(DWORD id, const std::vector<std::string>& paths) {
    for (const auto& path : paths) {
      // S_OK only says that the call was sent. A path the host refuses also returns S_OK here, and
      // its refusal arrives later as an exception message.
      ASSERT_EQ(SimConnect_AddToFacilityDefinition(client_.handle(), id, path.c_str()), S_OK) << path;
    }
  }
  // Everything up to and including the end message of the reply.
  std::vector<Received> reply(DWORD definition, DWORD request, const char* icao, const char* region = "") {
    // EXPECT and not ASSERT, since a fatal assertion can be used only in a function that returns
    // void.
    EXPECT_EQ(SimConnect_RequestFacilityData(client_.handle(), definition, request, icao, region), S_OK);
    return client_.collectUntil(
        [](const Received& m) { return m.id() == SIMCONNECT_RECV_ID_FACILITY_DATA_END; }, 60s);
  }

  // Must stay ahead of client_, which connects to its address on construction.
  SimHost host_;
  Client client_;
};

TEST_F(Facilities, TheFullDefinitionStreamsTheHandMadeAirportRecordByRecord) {
  const auto paths = fullAirportDefinition();
  ASSERT_EQ(paths.size(), 309u);
  define(444, paths);
  auto messages = reply(444, 1, "KCVR");
  ASSERT_FALSE(messages.empty());
  ASSERT_EQ(messages.back().id(), SIMCONNECT_RECV_ID_FACILITY_DATA_END);
  EXPECT_EQ(messages.back().field(12), 1u);
  // Without the end message, message i lines up with expected record i.
  messages.pop_back();

  std::ifstream file(std::string(SIMHOST_TEST_DATA_DIR) + "/airports/KCVR.json");
  const auto expected = expectedRecords(json::parse(file));
  // Fatal, because the loop below indexes messages by the positions of the expected list.
  ASSERT_EQ(messages.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) compareRecord(messages[i], expected[i], i);

  // The headers tie each record to its request and its parent.
  std::map<DWORD, DWORD> typeOfUnique;
  // Offset 16 holds the record's own unique id and offset 20 its parent's. Parents are streamed
  // before their children, so at() finds the parent already in the map; an unknown parent id would
  // throw.
  for (const auto& m : messages) {
    EXPECT_EQ(m.field(12), 1u);
    typeOfUnique[m.field(16)] = m.field(24);
    if (m.field(24) == SIMCONNECT_FACILITY_DATA_PAVEMENT) {
      EXPECT_EQ(typeOfUnique.at(m.field(20)), SIMCONNECT_FACILITY_DATA_RUNWAY);
    }
    if (m.field(24) == SIMCONNECT_FACILITY_DATA_TAXI_PARKING_AIRLINE) {
      EXPECT_EQ(typeOfUnique.at(m.field(20)), SIMCONNECT_FACILITY_DATA_TAXI_PARKING);
    }
  }
  // Record 0 is the airport, so record 1 is the first runway. Offset 32 is the index in its list
  // and offset 36 the length of that list.
  EXPECT_EQ(messages[1].field(32), 0u);  // first runway: item 0 of 3
  EXPECT_EQ(messages[1].field(36), 3u);
}

TEST_F(Facilities, TheTrafficDefinitionLeavesOutPavementsParkingAndTaxiways) {
  const auto paths = trafficDefinition();
  ASSERT_EQ(paths.size(), 246u);
  define(333, paths);
  auto messages = reply(333, 7, "kcvr");  // case does not matter
  // Keyed by record type for facility data and by 1000 plus the message id for anything else, so
  // that the end message cannot be mistaken for a record type.
  std::map<DWORD, int> counts;
  for (const auto& m : messages)
    counts[m.id() == SIMCONNECT_RECV_ID_FACILITY_DATA ? m.field(24) : 1000 + m.id()]++;
  EXPECT_EQ(counts[SIMCONNECT_FACILITY_DATA_AIRPORT], 1);
  EXPECT_EQ(counts[SIMCONNECT_FACILITY_DATA_RUNWAY], 3);
  EXPECT_EQ(counts[SIMCONNECT_FACILITY_DATA_FREQUENCY], 8);
  EXPECT_EQ(counts[SIMCONNECT_FACILITY_DATA_START], 6);
  EXPECT_EQ(counts[SIMCONNECT_FACILITY_DATA_APPROACH], 3);
  EXPECT_EQ(counts[SIMCONNECT_FACILITY_DATA_DEPARTURE], 2);
  EXPECT_EQ(counts[SIMCONNECT_FACILITY_DATA_ARRIVAL], 2);
  for (DWORD absent : {SIMCONNECT_FACILITY_DATA_PAVEMENT, SIMCONNECT_FACILITY_DATA_TAXI_PARKING,
                       SIMCONNECT_FACILITY_DATA_TAXI_PATH, SIMCONNECT_FACILITY_DATA_TAXI_POINT,
                       SIMCONNECT_FACILITY_DATA_TAXI_NAME, SIMCONNECT_FACILITY_DATA_TAXI_PARKING_AIRLINE}) {
    EXPECT_EQ(counts[absent], 0) << absent;
  }
  EXPECT_EQ(counts[1000 + SIMCONNECT_RECV_ID_FACILITY_DATA_END], 1);
  // A runway record of this definition holds only the runway's own 68 bytes.
  for (const auto& m : messages) {
    if (m.id() == SIMCONNECT_RECV_ID_FACILITY_DATA && m.field(24) == SIMCONNECT_FACILITY_DATA_RUNWAY) {
      // Three doubles, four floats, five 32-bit integers and an 8-byte identifier: 24 + 16 + 20 +
      // 8 = 68.
      EXPECT_EQ(m.bytes.size(), 40u + 68u);
    }
  }
}

TEST_F(Facilities, AnUnknownAirportOrRegionAnswersWithTheEndAlone) {
  define(444, fullAirportDefinition());
  // The second pair is a real airport with the wrong region, so a region that is given must match.
  // Neither case is an exception: the reply is simply empty, with its end message carrying the
  // request id.
  for (auto [icao, region] : {std::pair{"ZZZZ", ""}, std::pair{"KCVR", "EG"}}) {
    auto messages = reply(444, 9, icao, region);
    ASSERT_EQ(messages.size(), 1u) << icao << " " << region;
    EXPECT_EQ(messages[0].id(), SIMCONNECT_RECV_ID_FACILITY_DATA_END);
    EXPECT_EQ(messages[0].field(12), 9u);
  }
  // The matching region gives the full stream, which shows that the empty reply for "EG" came from
  // the region and not from passing one.
  auto withRegion = reply(444, 10, "KCVR", "K5");
  EXPECT_GT(withRegion.size(), 100u);
}

TEST_F(Facilities, RefusedFieldsAndBlocksComeBackAsExceptionsAndTheDefinitionAnswersNothing) {
  struct Case {
    // Only the last path of a row may be the faulty one, because the test takes the send id of the
    // last call as the refused one.
    std::vector<std::string> paths;
    DWORD exception;
  };
  // The rows cover an unknown field, a known block in the wrong parent, a field outside any block,
  // a CLOSE that does not match the open block, an unknown block, and a parking field used in a
  // runway. Unknown names and wrong nesting raise different exceptions.
  const Case cases[] = {
      {{"OPEN AIRPORT", "LATITUDE", "NOT_A_FIELD"}, SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED},
      {{"OPEN AIRPORT", "OPEN AIRLINE"}, SIMCONNECT_EXCEPTION_DEFINITION_ERROR},
      {{"LATITUDE"}, SIMCONNECT_EXCEPTION_DEFINITION_ERROR},
      {{"OPEN AIRPORT", "OPEN RUNWAY", "CLOSE AIRPORT"}, SIMCONNECT_EXCEPTION_DEFINITION_ERROR},
      {{"OPEN AIRPORT", "OPEN NOT_A_BLOCK"}, SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED},
      {{"OPEN AIRPORT", "OPEN RUNWAY", "N_AIRLINES"}, SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED},
  };
  DWORD definition = 500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paths.back());
    define(definition, c.paths);
    // Read before the facility request below, which would replace it with its own send id.
    const DWORD refused = client_.lastSendId();
    auto exception = client_.nextOf(SIMCONNECT_RECV_ID_EXCEPTION);
    ASSERT_TRUE(exception);
    EXPECT_EQ(exception->field(12), c.exception);
    EXPECT_EQ(exception->field(16), refused);
    EXPECT_EQ(SimConnect_RequestFacilityData(client_.handle(), definition, 1, "KCVR", ""), S_OK);
    // The very next message must be the refusal, so nothing may be streamed for the accepted part
    // of the definition.
    auto refusal = client_.next();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->id(), SIMCONNECT_RECV_ID_EXCEPTION);
    EXPECT_EQ(refusal->field(12), SIMCONNECT_EXCEPTION_DEFINITION_ERROR);
    ++definition;
  }
  EXPECT_TRUE(client_.barrier().empty()) << "no facility data for refused definitions";
  // An id that was never defined is reported as unrecognized, while a refused definition gives a
  // definition error.
  SimConnect_RequestFacilityData(client_.handle(), 4040, 1, "KCVR", "");
  auto unknown = client_.nextOf(SIMCONNECT_RECV_ID_EXCEPTION);
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->field(12), SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID);
}

TEST_F(Facilities, BlocksOutsideTheBridgeListStreamTooWithTheirOwnTypes) {
  define(1, {"OPEN AIRPORT", "ICAO", "OPEN HELIPAD", "LATITUDE", "LONGITUDE", "HEADING", "CLOSE HELIPAD",
             "OPEN TAXI_PARKING", "NUMBER", "CLOSE TAXI_PARKING", "CLOSE AIRPORT"});
  auto messages = reply(1, 3, "KCVR");
  // One airport, one helipad, six parking places and the end message.
  ASSERT_EQ(messages.size(), 1u + 1u + 6u + 1u);
  EXPECT_EQ(messages[0].text(40, 8), "KCVR");
  EXPECT_EQ(messages[0].bytes.size(), 48u);
  EXPECT_EQ(messages[1].field(24), SIMCONNECT_FACILITY_DATA_HELIPAD);
  // Only the requested fields are packed: latitude and longitude as doubles and the heading as a
  // float, 20 bytes after the header.
  EXPECT_EQ(messages[1].bytes.size(), 40u + 8 + 8 + 4);
  EXPECT_EQ(messages[2].field(24), SIMCONNECT_FACILITY_DATA_TAXI_PARKING);
  EXPECT_EQ(messages[2].at<std::uint32_t>(40), 1u);
}

TEST(LargeAirport, TenThousandTaxiPathsStreamCompletelyWhileTheClientReads) {
  HostOptions options = manualOptions();
  // The host generates this airport from its code and the number of taxi paths; no data file is
  // compared here, only counts.
  options.syntheticAirports = {{"XLRG", 10000}};
  SimHost host(options);
  Client client(host.address(), "large");
  ASSERT_TRUE(client.ok());
  for (const auto& path : fullAirportDefinition())
    SimConnect_AddToFacilityDefinition(client.handle(), 444, path.c_str());
  SimConnect_RequestFacilityData(client.handle(), 444, 1, "XLRG", "");
  auto messages = client.collectUntil(
      [](const Received& m) { return m.id() == SIMCONNECT_RECV_ID_FACILITY_DATA_END; }, 120s);
  ASSERT_FALSE(messages.empty());
  ASSERT_EQ(messages.back().id(), SIMCONNECT_RECV_ID_FACILITY_DATA_END);
  std::map<DWORD, std::size_t> counts;
  // Starts at -1 so that a stream without an airport record fails the check instead of looking
  // like an announced zero.
  std::int32_t announcedPaths = -1;
  for (const auto& m : messages) {
    if (m.id() != SIMCONNECT_RECV_ID_FACILITY_DATA) continue;
    counts[m.field(24)]++;
    // N_TAXI_PATHS follows three doubles (24 bytes) and three counts (12 bytes) in the airport
    // record. Reordering the header fields in addHeaderAndRunway() would move it.
    if (m.field(24) == SIMCONNECT_FACILITY_DATA_AIRPORT) announcedPaths = m.at<std::int32_t>(40 + 24 + 12);
  }
  // Compared with the announced number as well, so lost records and a wrong count in the airport
  // record show up separately.
  EXPECT_EQ(counts[SIMCONNECT_FACILITY_DATA_TAXI_PATH], 10000u);
  EXPECT_EQ(announcedPaths, 10000);
  EXPECT_EQ(counts[SIMCONNECT_FACILITY_DATA_TAXI_PARKING], 1000u);
}

}  // namespace
}  // namespace simhost::test
