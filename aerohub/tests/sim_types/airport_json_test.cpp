/*
 * Checks how collected airport records become JSON, from the small code tables up to whole
 * documents. The table functions turn raw codes and metres into the text, categories and feet that
 * the runway, gate and comm writers put out. The full airport document is built from a
 * JSONCollector, while traffic gets a reduced collection first and then its own smaller document.
 * Written text is mostly parsed back with key order kept, so the order of keys is checked as well
 * as the values; raw text is searched where the printed digits matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sim_types/airport_assembly.h"
#include "sim_types/airport_json.h"
#include "sim_types/traffic_assembly.h"
#include "support/json_keys.h"
#include "support/synthetic_airport.h"

namespace aerohub {
namespace {

using testing::Keys;
using testing::keysOf;
using testing::parseOrdered;

// The position in the array is the raw gate type and the value is its category, so types 8, 9 and
// 10 all give 5. Types outside the known range fall back to 0.
TEST(AirportTablesTest, GateCategories) {
  const std::uint32_t expected[] = {0, 1, 1, 1, 1, 2, 3, 4, 5, 5, 5, 6, 0, 0, 1, 5, 0, 0};
  for (std::uint32_t type = 0; type < std::size(expected); ++type)
    EXPECT_EQ(gateCategory(type), expected[type]) << type;
  // The largest unsigned value shows that the code is range-checked and not used directly as a
  // table index.
  EXPECT_EQ(gateCategory(0xFFFFFFFFU), 0U);
}

// Codes 12 to 37 are the letters A to Z, counted from 12: 36 - 12 = 24, which is Y. From 38 on
// there is no name.
TEST(AirportTablesTest, ParkingNames) {
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0, "NONE"},       {1, "PARKING"},    {2, "N_PARKING"},
      {3, "NE_PARKING"}, {4, "E_PARKING"},  {5, "SE_PARKING"},
      {6, "S_PARKING"},  {7, "SW_PARKING"}, {8, "W_PARKING"},
      {9, "NW_PARKING"}, {10, "GATE"},      {11, "DOCK"},
      {12, "A"},         {13, "B"},         {36, "Y"},
      {37, "Z"},         {38, "UNKNOWN"},   {0xFFFFFFFFU, "UNKNOWN"}};
  for (const auto& [code, text] : cases) EXPECT_EQ(parkingNameText(code), text) << code;
}

// Several types share a category: MULTICOM, UNICOM and CTAF give 7, APPROACH and DEPARTURE give 5.
// Category 100 collects the types without one of their own, unknown codes included, and entries of
// that category are missing from the comm list checked in CommJsonTest.
TEST(AirportTablesTest, FrequencyTypesAndCategories) {
  const std::tuple<std::uint32_t, const char*, std::uint32_t> cases[] = {
      {0, "NONE", 0},    {1, "ATIS", 1},       {2, "MULTICOM", 7},   {3, "UNICOM", 7},   {4, "CTAF", 7},
      {5, "GROUND", 3},  {6, "TOWER", 4},      {7, "CLEARANCE", 2},  {8, "APPROACH", 5}, {9, "DEPARTURE", 5},
      {10, "CENTER", 6}, {11, "FSS", 100},     {12, "AWOS", 100},    {13, "ASOS", 100},  {14, "CPT", 100},
      {15, "GCO", 100},  {16, "UNKNOWN", 100}, {999, "UNKNOWN", 100}};
  for (const auto& [type, text, category] : cases) {
    EXPECT_EQ(frequencyTypeText(type), text) << type;
    EXPECT_EQ(commCategory(type), category) << type;
  }
}

// Hertz are divided by a million and written without trailing zeros or an exponent: 118700000
// gives 118.7, 122000000 gives 122 with no point, and 1 gives 0.000001. The largest 32-bit value
// keeps all its digits, which single precision could not hold.
TEST(AirportTablesTest, CommValueIsPlainShortestMegahertz) {
  const std::pair<std::int32_t, const char*> cases[] = {{118700000, "118.7"},
                                                        {122000000, "122"},
                                                        {127250000, "127.25"},
                                                        {121725000, "121.725"},
                                                        {118012500, "118.0125"},
                                                        {1, "0.000001"},
                                                        {0, "0"},
                                                        {-5000000, "-5"},
                                                        {2147483647, "2147.483647"}};
  for (const auto& [hz, text] : cases) EXPECT_EQ(commValueText(hz), text) << hz;
}

// Numbers are padded to two digits, so 5 gives 05, but -1 and 123 are already wide enough and stay
// as they are. Designators 1 to 6 map to L, R, C, none, A and B; 0 and 7 add no letter either.
TEST(AirportTablesTest, RunwayEndIdentifiers) {
  const std::tuple<std::int32_t, std::int32_t, const char*> cases[] = {
      {9, 1, "09L"},  {27, 0, "27"},  {5, 0, "05"},  {-1, 0, "-1"}, {-1, 1, "-1L"}, {18, 6, "18B"},
      {18, 5, "18A"}, {36, 3, "36C"}, {4, 2, "04R"}, {3, 4, "03"},  {0, 7, "00"},   {123, 1, "123L"}};
  for (const auto& [number, designator, id] : cases) EXPECT_EQ(runwayEndIdentifier(number, designator), id);
}

// Walks every code from -2 to 299 and not just the paved ones, so a surface wrongly added to the
// set fails as surely as one that is missing. Negative codes count as unpaved.
TEST(AirportTablesTest, PavedSurfaces) {
  const std::set<std::int32_t> paved = {0, 4, 10, 15, 16, 17, 18, 19, 20, 23, 32, 254, 255};
  for (std::int32_t s = -2; s < 300; ++s) EXPECT_EQ(isPavedSurface(s), paved.count(s) == 1) << s;
}

TEST(AirportTablesTest, ToFeetTruncatesAndSaturates) {
  const std::pair<double, std::int32_t> cases[] = {
      {1000.0, 3280},
      {static_cast<double>(609.6F), 1999},
      {-1.5, -4},
      {0.0, 0},
      {std::nan(""), 0},
      {1e10, std::numeric_limits<std::int32_t>::max()},
      {-1e10, std::numeric_limits<std::int32_t>::min()},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<std::int32_t>::max()},
      {-std::numeric_limits<double>::infinity(), std::numeric_limits<std::int32_t>::min()}};
  for (const auto& [metres, feet] : cases) EXPECT_EQ(toFeet(metres), feet) << metres;
}

// writeRunwayEnds puts out its two objects without brackets of their own, so they are wrapped in
// an array here to make a document that parses. Element 0 is the primary end and element 1 the
// secondary.
std::vector<nlohmann::ordered_json> runwayEnds(const RunwayData& runway,
                                               const std::vector<StartData>& starts = {}) {
  JsonWriter w;
  w.beginArray();
  writeRunwayEnds(w, runway, starts);
  w.endArray();
  return parseOrdered(w.str()).get<std::vector<nlohmann::ordered_json>>();
}

// Designators, pavements and start positions are left at their defaults, so a test sets just the
// parts it is about. Lengths and altitudes are in metres.
RunwayData runway(float heading, std::int32_t primary, std::int32_t secondary) {
  RunwayData r;
  r.latitude = 51.47;
  r.longitude = -0.45;
  r.altitude = 25.0;
  r.heading = heading;
  r.length = 3900.0F;
  r.width = 50.0F;
  r.pattern_altitude = 300.0F;
  r.surface = 4;
  r.primary_number = primary;
  r.secondary_number = secondary;
  return r;
}

// One runway record gives two entries, one seen from each end, with the identifiers swapped
// between them. Metres become whole feet: altitude 25 gives 82, length 3900 gives 12795 and width
// 50 gives 164.
TEST(RunwayEndTest, KeysAndValues) {
  RunwayData r = runway(90.0F, 9, 27);
  r.primary_designator = 1;
  r.secondary_designator = 2;
  r.primary_blastpad = {60.0F, 50.0F, 1};
  r.secondary_overrun = {100.5F, 45.0F, 1};
  const auto ends = runwayEnds(r);
  ASSERT_EQ(ends.size(), 2U);
  EXPECT_EQ(keysOf(ends[0]), (Keys{"runwayIdentifier", "reverseRunwayIdentifier",
                                   "latitudeCenter",   "longitudeCenter",
                                   "altitudeCenter",   "magneticBearingDegrees",
                                   "lengthFeet",       "widthFeet",
                                   "fafAltitude",      "latitudeStart",
                                   "longitudeStart",   "altitudeStart",
                                   "latitudeEnd",      "longitudeEnd",
                                   "altitudeEnd",      "hasParallel",
                                   "hasIls",           "isBacktrack",
                                   "isPaved",          "blastpadLength",
                                   "blastpadWidth",    "blastpadEnable",
                                   "thresholdLength",  "thresholdWidth",
                                   "thresholdEnable",  "overrunLength",
                                   "overrunWidth",     "overrunEnable"}));
  EXPECT_EQ(ends[0]["runwayIdentifier"], "09L");
  EXPECT_EQ(ends[0]["reverseRunwayIdentifier"], "27R");
  EXPECT_EQ(ends[1]["runwayIdentifier"], "27R");
  EXPECT_EQ(ends[1]["reverseRunwayIdentifier"], "09L");
  EXPECT_EQ(ends[0]["altitudeCenter"], 82);
  EXPECT_EQ(ends[0]["lengthFeet"], 12795);
  EXPECT_EQ(ends[0]["widthFeet"], 164);
  EXPECT_EQ(ends[0]["fafAltitude"], 1066);  // (300 + 25) m
  EXPECT_EQ(ends[0]["isPaved"], true);
  EXPECT_EQ(ends[0]["latitudeEnd"], 0.0);
  EXPECT_EQ(ends[0]["altitudeEnd"], 0);
  EXPECT_EQ(ends[0]["blastpadLength"], 60.0);
  EXPECT_EQ(ends[0]["blastpadEnable"], 1);
  EXPECT_EQ(ends[0]["overrunLength"], 0.0);
  // Pavements belong to one end. The blastpad was set on the primary and the overrun on the
  // secondary, so each shows up in one entry and is zero in the other.
  EXPECT_EQ(ends[1]["blastpadLength"], 0.0);
  EXPECT_EQ(ends[1]["overrunLength"], 100.5);
}

// The secondary bearing is the heading plus 180, with 360 taken off only when the sum exceeds 360.
// So 270 gives 450 and then 90, and 180.5 gives 0.5, but 180 gives exactly 360 and stays 360
// instead of turning into 0.
TEST(RunwayEndTest, SecondaryBearing) {
  const std::tuple<float, float, float> cases[] = {{90.0F, 90.0F, 270.0F},
                                                   {270.0F, 270.0F, 90.0F},
                                                   {180.0F, 180.0F, 360.0F},
                                                   {180.5F, 180.5F, 0.5F},
                                                   {0.0F, 0.0F, 180.0F}};
  for (const auto& [heading, primary, secondary] : cases) {
    const auto ends = runwayEnds(runway(heading, 9, 27));
    EXPECT_EQ(ends[0]["magneticBearingDegrees"].get<float>(), primary) << heading;
    EXPECT_EQ(ends[1]["magneticBearingDegrees"].get<float>(), secondary) << heading;
  }
}

// A start position must match both number and designator, and the first match is used, so the
// primary end takes the 200 m entry, which is 656 ft. No entry has number 27, so the secondary end
// falls back to the runway's centre and altitude.
TEST(RunwayEndTest, StartPositionFromTheFirstMatchingStartOrTheCentre) {
  RunwayData r = runway(90.0F, 9, 27);
  r.primary_designator = 1;
  const std::vector<StartData> starts = {
      {10.0, 20.0, 100.0, 9, 0},  // number matches, designator does not
      {11.0, 21.0, 200.0, 9, 1},  // primary end
      {12.0, 22.0, 300.0, 9, 1},  // a later duplicate is ignored
  };
  const auto ends = runwayEnds(r, starts);
  EXPECT_EQ(ends[0]["latitudeStart"], 11.0);
  EXPECT_EQ(ends[0]["longitudeStart"], 21.0);
  EXPECT_EQ(ends[0]["altitudeStart"], 656);
  EXPECT_EQ(ends[1]["latitudeStart"], 51.47);
  EXPECT_EQ(ends[1]["longitudeStart"], -0.45);
  EXPECT_EQ(ends[1]["altitudeStart"], 82);
}

// Raw codes go through the tables on the way out: gate type 8 becomes category 5, name 12 becomes
// A, and suffix 0 uses the same name table and becomes NONE.
TEST(GateJsonTest, KeysAndValues) {
  GateData g;
  g.gate_type = 8;
  g.name = 12;
  g.suffix = 0;
  g.number = 17;
  g.orientation = 1;
  g.heading = 271.5F;
  g.radius = 0.1F;
  g.bias_x = -3.25F;
  g.bias_z = 0.1F;
  g.number_airlines = 5;  // as reported, not the list length
  g.airlines = {{"BAW"}, {"AAL"}};
  JsonWriter w;
  writeGate(w, g);
  const auto gate = parseOrdered(w.str());
  EXPECT_EQ(keysOf(gate), (Keys{"gateType", "gateName", "gateNumber", "gateSuffix", "radius", "biasX",
                                "biasZ", "pushback", "heading", "numberAirlines", "airlines"}));
  EXPECT_EQ(gate["gateType"], 5);
  EXPECT_EQ(gate["gateName"], "A");
  EXPECT_EQ(gate["gateSuffix"], "NONE");
  EXPECT_EQ(gate["gateNumber"], 17);
  EXPECT_EQ(gate["pushback"], true);
  EXPECT_EQ(gate["numberAirlines"], 5);
  EXPECT_EQ(gate["airlines"],
            nlohmann::ordered_json::parse(R"([{"airlineName":"BAW"},{"airlineName":"AAL"}])"));
  // radius and biases are widened: the double of the single, not 0.1.
  EXPECT_NE(w.str().find(R"("radius":0.10000000149011612)"), std::string::npos) << w.str();
  // 271.5 is exact in single precision, so widening it adds no digits, unlike the radius above.
  EXPECT_NE(w.str().find(R"("heading":271.5)"), std::string::npos) << w.str();
}

// Entries of category 100 are skipped and the rest keep their order, so five records leave ATIS
// and TOWER. The frequency key holds the category and not the raw type, which is why TOWER, type
// 6, shows 4. The writer adds a key to an object that is already open, so the caller has to begin
// and end it.
TEST(CommJsonTest, FilteredInOrder) {
  const std::vector<FrequencyData> freqs = {{12, 118000000, "AWOS"},
                                            {1, 127250000, "KENNEDY ATIS"},
                                            {11, 122200000, "FSS"},
                                            {6, 119100000, "TOWER"},
                                            {40, 121000000, "ODD"}};
  JsonWriter w;
  w.beginObject();
  writeComms(w, freqs);
  w.endObject();
  const auto comms = parseOrdered(w.str())["comms"];
  ASSERT_EQ(comms.size(), 2U);
  EXPECT_EQ(keysOf(comms[0]), (Keys{"frequency", "frequencyTypeAsString", "commValue", "commName"}));
  EXPECT_EQ(comms[0]["frequency"], 1);
  EXPECT_EQ(comms[0]["frequencyTypeAsString"], "ATIS");
  EXPECT_EQ(comms[0]["commValue"], "127.25");
  EXPECT_EQ(comms[0]["commName"], "KENNEDY ATIS");
  EXPECT_EQ(comms[1]["frequency"], 4);
  EXPECT_EQ(comms[1]["commValue"], "119.1");
}

// The area code is the airport's region if it has one. Without a region it comes from the start of
// the ICAO code, so KSYN gives KS, and a code that is not four characters long, such as LOWW1,
// gives ZZ.
TEST(AirportObjectTest, KeysOfBothFilesAndTheAreaCodeFallback) {
  JSONCollector c = testing::syntheticAirport(24);
  const auto airport = parseOrdered(buildAirportJson(c));
  const Keys header = {"icaoId",   "name",      "areaCode",      "hasIfr",
                       "latitude", "longitude", "elevationFeet", "magneticVariation"};
  Keys full = header;
  full.insert(full.end(), {"gates", "runways", "approaches", "sids", "stars", "comms", "rawTaxiPoints"});
  EXPECT_EQ(keysOf(airport), full);
  EXPECT_EQ(airport["icaoId"], "KSYN");
  EXPECT_EQ(airport["areaCode"], "K2");
  EXPECT_EQ(airport["hasIfr"], false);
  EXPECT_EQ(airport["elevationFeet"], 2180);
  EXPECT_EQ(airport["magneticVariation"], -11.5);
  EXPECT_EQ(airport["gates"].size(), c.gates.size());
  // Counts runway ends, two for each runway, so four entries stand for two runways.
  EXPECT_EQ(airport["runways"].size(), 4U);
  EXPECT_EQ(airport["comms"].size(), 4U);  // the AWOS is left out

  c.airport->region.reset();
  const auto traffic = parseOrdered(buildTrafficJson(reduceCollection(c)));
  Keys reduced = header;
  reduced.insert(reduced.end(), {"runways", "approaches", "sids", "stars", "comms"});
  EXPECT_EQ(keysOf(traffic), reduced);
  EXPECT_EQ(traffic["areaCode"], "KS");
  c.airport->icao = "LOWW1";
  EXPECT_EQ(parseOrdered(buildAirportJson(c))["areaCode"], "ZZ");

  // Both builders write an empty object when there is no airport record, since the header has
  // nothing to draw on.
  EXPECT_EQ(buildAirportJson(JSONCollector{}), "{}");
  EXPECT_EQ(buildTrafficJson(JSONCollectorAI{}), "{}");
}

// Reduction keeps the airport header, runways, procedures, frequencies and starts, and empties the
// rest.
TEST(TrafficReductionTest, KeepsWhatTrafficNeeds) {
  JSONCollector c = testing::syntheticAirport(24);
  // Non-zero counts and a non-zero pavement counter are set first, because the checks for cleared
  // values would pass on defaults even if nothing were cleared.
  c.airport->num_taxi_points = 77;
  c.airport->num_taxi_paths = 66;
  c.pavment_state = 4;
  c.runways[0].primary_overrun = {30.0F, 40.0F, 1};
  // Taken before the call, so the comparisons use the original values whatever the reduction does
  // to its argument.
  const JSONCollector copy = c;
  const JSONCollectorAI t = reduceCollection(c);
  ASSERT_TRUE(t.airport);
  EXPECT_EQ(t.airport->icao, copy.airport->icao);
  EXPECT_EQ(t.airport->name, copy.airport->name);
  EXPECT_EQ(t.airport->region, copy.airport->region);
  EXPECT_EQ(t.airport->latitude, copy.airport->latitude);
  EXPECT_EQ(t.airport->magvar, copy.airport->magvar);
  EXPECT_EQ(t.runways, copy.runways);
  EXPECT_EQ(t.approaches, copy.approaches);
  EXPECT_EQ(t.sids, copy.sids);
  EXPECT_EQ(t.stars, copy.stars);
  EXPECT_EQ(t.frequencies, copy.frequencies);
  EXPECT_EQ(t.starts, copy.starts);
  // What traffic leaves out is cleared, so a traffic collection equals its own JSON read back.
  EXPECT_EQ(t.airport->num_taxi_points, 0);
  EXPECT_EQ(t.airport->num_taxi_paths, 0);
  EXPECT_TRUE(t.gates.empty() && t.taxi_paths.empty() && t.taxi_names.empty() && t.taxi_points.empty());
  EXPECT_EQ(t.pavment_state, 0);
  // The round trip holds because fields absent from the traffic JSON have been reset to the
  // defaults that reading it back produces. A kept field that the JSON does not carry would break
  // this equality.
  EXPECT_EQ(readTrafficCollectorJson(writeTrafficCollectorJson(t)).value(), t);
  // Pavement values present in the collection are written as they are.
  const auto traffic = parseOrdered(buildTrafficJson(t));
  EXPECT_EQ(traffic["runways"][0]["overrunLength"], 30.0);
  EXPECT_EQ(traffic["runways"][0]["overrunEnable"], 1);
  EXPECT_FALSE(reduceCollection(JSONCollector{}).airport);
}

}  // namespace
}  // namespace aerohub
