/*
 * Checks the JSON form of collected airport data in both directions. Default or hand-built records
 * and collections are written to text, and that text is compared by key order, by exact
 * characters, or by reading it back and comparing values. Hand-written JSON goes through the
 * reader alone, to show which keys may be absent and how bad input is reported with its path. The
 * full collection and its reduced traffic form go through separate writer and reader pairs, joined
 * by reduceCollection. The tests share no mutable state, only constant key lists and text
 * fixtures.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "sim_types/airport_collector.h"
#include "sim_types/airport_collector_ai.h"
#include "support/json_keys.h"
#include "support/synthetic_airport.h"

namespace aerohub {
namespace {

using testing::Keys;
using testing::keysOf;
using testing::parseOrdered;

// Writes a record, default-built unless one is given, and returns its top-level keys in the order
// they stand in the text. The parse has to keep that order, since a sorting JSON object would hide
// a moved key. Empty lists and unset values must still produce their keys, because the default
// records contain little else.
template <class R>
Keys recordKeys(const R& record = R{}) {
  JsonWriter w;
  writeRecord(w, record);
  return keysOf(parseOrdered(w.str()));
}

// One list serves the approach, final and missed leg records, so a key added to just one of them
// fails the comparison.
const Keys kLegKeys = {"leg_type",  "fix_icao",  "fix_region",  "fix_type",     "approach_alt_desc",
                       "altitude1", "altitude2", "speed_limit", "fix_latitude", "fix_longitude",
                       "course",    "theta",     "is_iaf",      "is_if",        "is_faf",
                       "is_map"};
// SIDs and STARs share this layout: three transition and leg counts come first, then the three
// lists in the same order.
const Keys kProcedureKeys = {"name",
                             "number_enroute_transitions",
                             "number_runway_transitions",
                             "number_approach_legs",
                             "enroute_transitions",
                             "runway_transitions",
                             "approach_legs"};

// The order is part of the format here: a key that is renamed, added, dropped or moved makes the
// vectors differ.
TEST(CollectorJsonTest, RecordKeysInTheirOrder) {
  EXPECT_EQ(recordKeys<FacilityData>(),
            (Keys{"latitude", "longitude", "altitude", "num_runways", "num_starts", "num_taxi_points",
                  "num_taxi_paths", "name64", "icao", "region", "magvar"}));
  // The six pavement members are not nested objects. Each is flattened into a length, width and
  // enable key behind its own prefix, giving 18 keys after the 13 plain ones.
  EXPECT_EQ(recordKeys<RunwayData>(), (Keys{"latitude",
                                            "longitude",
                                            "altitude",
                                            "heading",
                                            "length",
                                            "width",
                                            "pattern_altitude",
                                            "surface",
                                            "primary_number",
                                            "primary_designator",
                                            "secondary_number",
                                            "secondary_designator",
                                            "primary_ils_icao",
                                            "primary_blastpad_length",
                                            "primary_blastpad_width",
                                            "primary_blastpad_enable",
                                            "secondary_blastpad_length",
                                            "secondary_blastpad_width",
                                            "secondary_blastpad_enable",
                                            "primary_threshold_length",
                                            "primary_threshold_width",
                                            "primary_threshold_enable",
                                            "secondary_threshold_length",
                                            "secondary_threshold_width",
                                            "secondary_threshold_enable",
                                            "primary_overrun_length",
                                            "primary_overrun_width",
                                            "primary_overrun_enable",
                                            "secondary_overrun_length",
                                            "secondary_overrun_width",
                                            "secondary_overrun_enable"}));
  EXPECT_EQ(recordKeys<StartData>(), (Keys{"latitude", "longitude", "altitude", "number", "designator"}));
  EXPECT_EQ(recordKeys<FrequencyData>(), (Keys{"frequency_type", "frequency", "name"}));
  // The airline count and the airline list are separate keys, and the count comes first.
  EXPECT_EQ(recordKeys<GateData>(), (Keys{"gate_type", "name", "suffix", "number", "orientation", "heading",
                                          "radius", "bias_x", "bias_z", "number_airlines", "airlines"}));
  EXPECT_EQ(recordKeys<GateAirlineData>(), (Keys{"name"}));
  EXPECT_EQ(recordKeys<PathData>(), (Keys{"path_type", "runway_number", "runway_designator", "start", "end",
                                          "name_index", "path_width"}));
  EXPECT_EQ(recordKeys<NameData>(), (Keys{"name"}));
  EXPECT_EQ(recordKeys<PointData>(), (Keys{"point_type", "orientation", "bias_x", "bias_z"}));
  EXPECT_EQ(
      recordKeys<ApproachData>(),
      (Keys{"approach_type", "approach_suffix", "runway_number", "runway_designator", "number_transitions",
            "number_final_legs", "number_missed_legs", "approach_transitions", "final_legs", "missed_legs"}));
  EXPECT_EQ(recordKeys<ApproachTransitionData>(), (Keys{"name", "approach_type", "n_approach_legs", "legs"}));
  EXPECT_EQ(recordKeys<ApproachLegData>(), kLegKeys);
  EXPECT_EQ(recordKeys<FinalApproachLegData>(), kLegKeys);
  EXPECT_EQ(recordKeys<MissedApproachLegData>(), kLegKeys);
  EXPECT_EQ(recordKeys<EnrouteTransitionData>(), (Keys{"name", "n_approach_legs", "legs"}));
  EXPECT_EQ(recordKeys<RunwayTransitionData>(),
            (Keys{"runway_number", "runway_designator", "n_approach_legs", "legs"}));
  EXPECT_EQ(recordKeys<SidData>(), kProcedureKeys);
  EXPECT_EQ(recordKeys<StarData>(), kProcedureKeys);
}

TEST(CollectorJsonTest, CollectionKeysAndValues) {
  JSONCollector c;
  // The key is spelled this way in the output as well, so correcting the spelling would change the
  // format. The value 3 differs from the default 0, which shows that the member really is written.
  c.pavment_state = 3;
  const auto doc = parseOrdered(writeCollectorJson(c));
  EXPECT_EQ(keysOf(doc), (Keys{"airport", "runways", "approaches", "sids", "stars", "gates", "taxi_paths",
                               "taxi_names", "frequencies", "taxi_points", "starts", "pavment_state"}));
  // A collection without an airport still writes the key, with null as its value.
  EXPECT_TRUE(doc["airport"].is_null());
  EXPECT_EQ(doc["pavment_state"], 3);

  // The reduced form drops the gates, the three taxi lists and the pavement counter. Its airport
  // also loses the two taxi counts, while the remaining keys keep their relative order.
  const auto traffic =
      parseOrdered(writeTrafficCollectorJson(reduceCollection(testing::syntheticAirport(16))));
  EXPECT_EQ(keysOf(traffic),
            (Keys{"airport", "runways", "approaches", "sids", "stars", "frequencies", "starts"}));
  EXPECT_EQ(traffic["airport"]["icao"], "KSYN");
  EXPECT_EQ(keysOf(traffic["airport"]), (Keys{"latitude", "longitude", "altitude", "num_runways",
                                              "num_starts", "name64", "icao", "region", "magvar"}));
}

// Pins the characters themselves, which a parsed comparison would not see: no spaces, whole
// doubles with a trailing .0 such as -73.0, integers without one, and escaped quotes.
TEST(CollectorJsonTest, ExactTextOfOneRecord) {
  FacilityData a;
  a.latitude = 40.5;
  a.longitude = -73.0;
  a.altitude = 4.0;
  a.num_runways = 2;
  a.name = "Say \"Hi\"";
  a.icao = "KJFK";
  // JSON has no infinity, so the writer has to put null here. The region is left unset and comes
  // out as null too.
  a.magvar = std::numeric_limits<float>::infinity();
  JsonWriter w;
  writeRecord(w, a);
  EXPECT_EQ(w.str(),
            R"({"latitude":40.5,"longitude":-73.0,"altitude":4.0,"num_runways":2,"num_starts":0,)"
            R"("num_taxi_points":0,"num_taxi_paths":0,"name64":"Say \"Hi\"","icao":"KJFK","region":null,)"
            R"("magvar":null})");
}

// Puts edge values into a filled collection, then demands equality after one write and one read.
TEST(CollectorJsonTest, RoundTripKeepsEveryValue) {
  JSONCollector c = testing::syntheticAirport(40);
  c.runways[0].primary_threshold = {120.5F, 45.0F, 1};
  // The two largest finite singles of either sign must pass the range check on reading, and the
  // last member is a signed integer.
  c.runways[1].secondary_overrun = {FLT_MAX, -FLT_MAX, -1};
  // This lies far below the smallest normal single, about 1.18e-38, so flushing small values to
  // zero would lose it.
  c.runways[0].pattern_altitude = 1.0e-42F;  // subnormal single
  // Mixes multibyte letters, a backslash, quotes and a control character. JSON does not allow the
  // last three to stand unescaped inside a string.
  c.taxi_names[0].name = "Ünïcødé \\ \"q\" \x01";
  // An unset region is written as null and has to come back unset, not as an empty string.
  c.airport->region.reset();
  c.frequencies[0].frequency = std::numeric_limits<std::int32_t>::min();
  // 4294967295 does not fit a signed 32-bit integer, so this field has to be read as unsigned.
  c.taxi_paths[0].end = std::numeric_limits<std::uint32_t>::max();
  // One third has no finite decimal form, so the writer must give enough digits to recover the
  // same double. The other two values need the exponent range of a double and would become zero or
  // infinity as singles.
  c.starts.push_back({1.0 / 3.0, -1e-300, 1e300, -7, 6});
  c.pavment_state = 4;

  const std::string text = writeCollectorJson(c);
  auto back = readCollectorJson(text);
  ASSERT_TRUE(back) << back.error();
  JSONCollector expected = c;
  // The counter was written as 4, yet the reader leaves it at the default 0. The expected copy is
  // changed so that the comparison covers all the rest.
  expected.pavment_state = 0;  // never read back
  EXPECT_EQ(back.value(), expected);
  // Comparing the second text as well catches differences that == does not see, such as 0.0
  // against -0.0.
  EXPECT_EQ(writeCollectorJson(back.value()), writeCollectorJson(expected));

  // The traffic form needs no adjusted copy, because it has no pavement counter to lose.
  const JSONCollectorAI reduced = reduceCollection(c);
  auto trafficBack = readTrafficCollectorJson(writeTrafficCollectorJson(reduced));
  ASSERT_TRUE(trafficBack) << trafficBack.error();
  EXPECT_EQ(trafficBack.value(), reduced);
}

// The trip is lossy on purpose: NaN and negative infinity both become null, and null reads back as
// NaN, so the sign and the infinity are gone. The checks use isnan because NaN never equals
// itself.
TEST(CollectorJsonTest, NonFiniteFloatsTravelAsNullAndReadBackAsNaN) {
  JSONCollector c;
  PointData p;
  p.bias_x = std::nanf("");
  p.bias_z = -std::numeric_limits<float>::infinity();
  c.taxi_points.push_back(p);
  const std::string text = writeCollectorJson(c);
  EXPECT_NE(text.find(R"("bias_x":null,"bias_z":null)"), std::string::npos) << text;
  auto back = readCollectorJson(text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_TRUE(std::isnan(back.value().taxi_points[0].bias_x));
  EXPECT_TRUE(std::isnan(back.value().taxi_points[0].bias_z));
}

// Builds the smallest collection text with every list present. The airport argument is raw JSON,
// so it can be null or an object, and extra goes in just before the closing brace and must bring
// its own leading comma. The pavement counter is left out.
std::string emptyCollection(const std::string& airport = "null", const std::string& extra = "") {
  return R"({"airport":)" + airport +
         R"(,"runways":[],"approaches":[],"sids":[],"stars":[],"gates":[],"taxi_paths":[],"taxi_names":[],)"
         R"("frequencies":[],"taxi_points":[],"starts":[])" +
         extra + "}";
}

// A valid airport without a region. Two tests swap the magvar by cutting or finding the final four
// characters, 0.5}, so that key must stay last and keep this value.
const std::string kAirport =
    R"({"latitude":1.0,"longitude":2.0,"altitude":3.0,"num_runways":0,"num_starts":0,"num_taxi_points":0,)"
    R"("num_taxi_paths":0,"name64":"N","icao":"KXYZ","magvar":0.5})";

TEST(CollectorJsonTest, OptionalAndUnknownKeys) {
  // No pavement counter, no region, an unknown key: accepted.
  auto r = readCollectorJson(emptyCollection(kAirport, R"(,"extra":{"deep":[1,2]})"));
  ASSERT_TRUE(r) << r.error();
  ASSERT_TRUE(r.value().airport);
  // The absent key gives an unset region, the same result as an explicit null.
  EXPECT_FALSE(r.value().airport->region);
  EXPECT_EQ(r.value().airport->icao, "KXYZ");

  // No airport at all.
  std::string noAirport = emptyCollection();
  // Swaps the opening 16 characters for a single brace, which removes the airport key itself and
  // not just its value. A missing airport is accepted, whereas a missing list is refused in the
  // malformed-input test.
  noAirport.replace(0, std::string(R"({"airport":null,)").size(), "{");
  auto none = readCollectorJson(noAirport);
  ASSERT_TRUE(none) << none.error();
  EXPECT_FALSE(none.value().airport);

  // A full collection reads as a traffic collection: its extra keys are ignored.
  auto traffic = readTrafficCollectorJson(writeCollectorJson(testing::syntheticAirport(24)));
  ASSERT_TRUE(traffic) << traffic.error();
  EXPECT_EQ(traffic.value().airport->icao, "KSYN");
  EXPECT_EQ(traffic.value().runways.size(), 2U);
}

// One refused input. The last member is a fragment that must occur somewhere in the error, so the
// message may carry more text around it.
struct BadCase {
  const char* label;
  std::string text;
  const char* errorPart;
};

// `text` with the empty list under `key` replaced by `items`.
std::string withList(std::string text, const std::string& key, const std::string& items) {
  // The key must still have an empty list in the text. If it is not found, replace gets npos as
  // its position and throws std::out_of_range.
  const std::string empty = "\"" + key + "\":[]";
  text.replace(text.find(empty), empty.size(), "\"" + key + "\":[" + items + "]");
  return text;
}

// Each input has a fault whose error must name the path and the expected type, for example
// collection.gates[0].airlines[0].name.
TEST(CollectorJsonTest, MalformedOrWronglyShapedInputIsRefusedWithItsPlace) {
  std::string missingStarts = emptyCollection();
  // The starts list is the last key, so the comma before it goes too. Otherwise the text would
  // fail as invalid JSON before the missing key was noticed.
  missingStarts.replace(missingStarts.find(R"(,"starts":[])"), std::string(R"(,"starts":[])").size(), "");
  // Every other gate field is valid, so the number 5 used as an airline name is the fault that
  // gets reported.
  const std::string gate =
      R"({"gate_type":1,"name":2,"suffix":3,"number":4,"orientation":0,"heading":1.0,"radius":2.0,)"
      R"("bias_x":3.0,"bias_z":4.0,"number_airlines":0,"airlines":[{"name":5}]})";
  // This head stops after the altitude. The cases built on it also lack later keys, so they rely
  // on the reader reporting the bad num_runways before it misses those.
  const std::string airportHead = R"({"latitude":1.0,"longitude":2.0,"altitude":3.0,)";
  // The numeric cases sit just outside their types: 2147483648 is one above the int32 maximum, and
  // 1e39 is a valid double above the single maximum of about 3.4e38. The byte 0xFF can never occur
  // in UTF-8, so that text already fails as JSON, without a path.
  const BadCase cases[] = {
      {"not JSON", "{\"airport\":", "not valid JSON"},
      {"top level array", "[]", "collection: expected an object"},
      {"missing list", missingStarts, "collection: missing key \"starts\""},
      {"list of the wrong type", R"({"runways":{}})", "collection.runways: expected an array"},
      {"airline name not a text", withList(emptyCollection(), "gates", gate),
       "collection.gates[0].airlines[0].name: expected a string"},
      {"negative unsigned",
       withList(emptyCollection(), "taxi_points",
                R"({"point_type":-1,"orientation":0,"bias_x":0,"bias_z":0})"),
       "collection.taxi_points[0].point_type: expected an unsigned 32-bit integer"},
      {"int32 overflow", emptyCollection(airportHead + R"("num_runways":2147483648})"),
       "airport.num_runways: expected a signed 32-bit integer"},
      {"fraction in an integer", emptyCollection(airportHead + R"("num_runways":1.5})"),
       "airport.num_runways: expected a signed 32-bit integer"},
      {"single out of range", emptyCollection(kAirport.substr(0, kAirport.size() - 4) + "1e39}"),
       "airport.magvar: number out of single-precision range"},
      {"text where a number goes", emptyCollection(R"({"latitude":"north"})"),
       "airport.latitude: expected a number"},
      {"airport missing icao",
       emptyCollection(
           airportHead +
           R"("num_runways":0,"num_starts":0,"num_taxi_points":0,"num_taxi_paths":0,"name64":"N"})"),
       "airport: missing key \"icao\""},
      {"invalid UTF-8 in a text", emptyCollection(R"({"name64":")" + std::string("\xFF") + R"("})"),
       "not valid JSON"},
  };
  for (const BadCase& c : cases) {
    auto r = readCollectorJson(c.text);
    // The error can be read only from a failed result, so an input that is accepted ends the test
    // here and names its case.
    ASSERT_FALSE(r) << c.label;
    EXPECT_NE(r.error().find(c.errorPart), std::string::npos) << c.label << ": " << r.error();
  }
}

// 3.4028235e38 is slightly larger than FLT_MAX, which is about 3.40282347e38, but it rounds to it
// as a single. A range check that compared the parsed double with FLT_MAX would refuse text that
// stands for a valid value.
TEST(CollectorJsonTest, LargestSingleReadsBackFromItsShortestText) {
  std::string text = kAirport;
  text.replace(text.find("0.5}"), 4, "3.4028235e38}");
  auto r = readCollectorJson(emptyCollection(text));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r.value().airport->magvar, FLT_MAX);
}

}  // namespace
}  // namespace aerohub
