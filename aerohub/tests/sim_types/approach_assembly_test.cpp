/*
 * Checks how approaches, departures and their legs become JSON. Code tables supply the text for
 * approach types, leg types, altitude rules, fix types, suffixes and runway identifiers, and the
 * writers nest legs inside transitions and transitions inside procedures. The tests build records
 * by hand, write them, and parse the result with key order kept. Counts reported by a record are
 * written apart from the lists they describe, and the two may disagree.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "sim_types/approach_assembly.h"
#include "support/json_keys.h"

namespace aerohub {
namespace {

using testing::Keys;
using testing::keysOf;
using testing::parseOrdered;

// The array position is the raw code. Approach, leg and altitude codes outside their tables give
// UNKNOWN, negative ones included, while an unlisted fix type gives an empty string. Fix types are
// character codes and case matters: 65 is A, but 97, the lower-case letter, gives nothing.
TEST(ProcedureTablesTest, Vocabularies) {
  const char* approachTypes[] = {"UNDEFINED", "GPS", "VOR",    "NDB",    "ILS",  "LOCALIZER",
                                 "SDF",       "LDA", "VORDME", "NDBDME", "RNAV", "LOCALIZER_BACK_COURSE"};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(approachTypeText(i), approachTypes[i]);
  for (int code : {-1, 12, 1000}) EXPECT_EQ(approachTypeText(code), "UNKNOWN");

  const char* legTypes[] = {"UNDEFINED", "AF", "CA", "CD", "CF", "CI", "CR", "DF", "FA", "FC", "FD", "FM",
                            "HA",        "HF", "HM", "IF", "PI", "RF", "TF", "VA", "VD", "VI", "VM", "VR"};
  for (int i = 0; i < 24; ++i) EXPECT_EQ(legTypeText(i), legTypes[i]);
  for (int code : {-1, 24}) EXPECT_EQ(legTypeText(code), "UNKNOWN");

  const char* altitudes[] = {"NOT USED", "AT", "AT OR ABOVE", "AT OR BELOW", "IN BETWEEN"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(altitudeDescriptionText(i), altitudes[i]);
  for (int code : {-1, 5}) EXPECT_EQ(altitudeDescriptionText(code), "UNKNOWN");

  const std::pair<int, const char*> fixTypes[] = {{65, "A"}, {78, "N"}, {86, "V"}, {87, "W"},
                                                  {80, ""},  {0, ""},   {97, ""}};
  for (const auto& [code, text] : fixTypes) EXPECT_EQ(fixTypeText(code), text) << code;
}

// The suffix is a Unicode code point written as UTF-8, so 0x20AC takes three bytes and 0x1F6EB
// four. The digit 0 stands for no suffix and gives an empty string. Surrogates from 0xD800 to
// 0xDFFF and values above 0x10FFFF are not valid characters and give an empty string too.
TEST(ProcedureTablesTest, SuffixText) {
  const std::pair<std::uint32_t, const char*> cases[] = {{'Y', "Y"},
                                                         {'0', ""},
                                                         {'1', "1"},
                                                         {0xE9, "\xC3\xA9"},
                                                         {0x20AC, "\xE2\x82\xAC"},
                                                         {0x1F6EB, "\xF0\x9F\x9B\xAB"},
                                                         {0xD800, ""},
                                                         {0xDFFF, ""},
                                                         {0x110000, ""},
                                                         {0xFFFFFFFFU, ""}};
  for (const auto& [code, text] : cases) EXPECT_EQ(approachSuffixText(code), text) << code;
  // Code 0 gives one NUL character, not an empty string. A C string in the table above would end
  // at that NUL, so this case needs a std::string of explicit length.
  EXPECT_EQ(approachSuffixText(0), std::string(1, '\0'));
}

// Differs from runwayEndIdentifier, which writes 18A and 18B for designators 5 and 6. Here those
// codes add no letter, so procedures and runway entries can name the same runway differently.
TEST(ProcedureTablesTest, ProcedureRunwayIdentifierKnowsOnlyLeftRightCentre) {
  const std::tuple<std::int32_t, std::int32_t, const char*> cases[] = {
      {4, 2, "04R"},  {18, 6, "18"}, {18, 5, "18"}, {9, 1, "09L"},
      {36, 3, "36C"}, {27, 0, "27"}, {-1, 1, "-1L"}};
  for (const auto& [number, designator, id] : cases)
    EXPECT_EQ(procedureRunwayIdentifier(number, designator), id);
}

ApproachLegData leg() {
  ApproachLegData l;
  l.leg_type = 18;
  l.fix_icao = "CAMRN";
  l.fix_region = "K6";
  l.fix_type = 'W';
  l.approach_alt_desc = 2;
  l.altitude1 = 1000.0F;
  l.altitude2 = 609.6F;
  l.speed_limit = 210.5F;
  l.fix_latitude = 40.1;
  l.fix_longitude = -73.9;
  l.course = 42.25F;
  l.theta = 0.1F;
  l.is_iaf = 1;
  l.is_if = 0;
  l.is_faf = 2;
  l.is_map = 1;
  return l;
}

nlohmann::ordered_json legJson(const LegData& l) {
  JsonWriter w;
  writeLeg(w, l);
  return parseOrdered(w.str());
}

// Codes become text and altitudes become whole feet, so 1000 m gives 3280 and 609.6F gives 1999.
// The speed limit and course are passed on without conversion.
TEST(LegConversionTest, KeysAndValues) {
  const auto j = legJson(leg());
  EXPECT_EQ(keysOf(j), (Keys{"legType", "fixICAO", "fixRegion", "fixType", "altDescription", "alt1", "alt2",
                             "speedLimit", "fixLatitude", "fixLongitude", "course", "theta", "isIAF", "isIF",
                             "isFAF", "isMAP"}));
  EXPECT_EQ(j["legType"], "TF");
  EXPECT_EQ(j["fixICAO"], "CAMRN");
  EXPECT_EQ(j["fixRegion"], "K6");
  EXPECT_EQ(j["fixType"], "W");
  EXPECT_EQ(j["altDescription"], "AT OR ABOVE");
  EXPECT_EQ(j["alt1"], 3280);
  EXPECT_EQ(j["alt2"], 1999);
  EXPECT_EQ(j["speedLimit"], 210.5);
  EXPECT_EQ(j["fixLatitude"], 40.1);
  EXPECT_EQ(j["course"], 42.25);
  EXPECT_EQ(j["isIAF"], true);
  EXPECT_EQ(j["isIF"], false);
  EXPECT_EQ(j["isFAF"], false);  // only 1 counts
  EXPECT_EQ(j["isMAP"], true);

  // The printed digits matter here, so the text itself is searched. Gates write the same 0.1F
  // widened to a double, as 0.10000000149011612, so the two writers must not be made to share one
  // number format.
  JsonWriter w;
  writeLeg(w, leg());
  // Singles are written at single precision.
  EXPECT_NE(w.str().find(R"("theta":0.1,)"), std::string::npos) << w.str();

  // A NaN altitude goes through the conversion to feet, which turns it into 0. The speed limit is
  // written as a number directly, and JSON has no NaN, so it becomes null.
  ApproachLegData odd = leg();
  odd.altitude1 = std::nanf("");
  odd.fix_type = 80;
  odd.speed_limit = std::nanf("");
  const auto o = legJson(odd);
  EXPECT_EQ(o["alt1"], 0);
  EXPECT_EQ(o["fixType"], "");
  EXPECT_TRUE(o["speedLimit"].is_null());
}

// The reported counts are set to disagree with the lists: 9 against one transition, 0 against two
// final legs, and 3 against one missed leg. Writing the list sizes instead would fail here.
TEST(ApproachConversionTest, KeysChildrenAndReportedCounts) {
  ApproachData a;
  a.approach_type = 11;
  a.approach_suffix = 'Y';
  a.runway_number = 4;
  a.runway_designator = 2;
  a.number_transitions = 9;  // reported counts are kept as they are
  a.number_final_legs = 0;
  a.number_missed_legs = 3;
  ApproachTransitionData t;
  t.name = "CAMRN";
  t.approach_type = 4;
  t.n_approach_legs = 7;
  t.legs.push_back(leg());
  a.approach_transitions.push_back(t);
  a.final_legs.push_back({leg()});
  a.final_legs.push_back({leg()});
  a.missed_legs.push_back({leg()});
  JsonWriter w;
  writeApproach(w, a);
  const auto j = parseOrdered(w.str());
  EXPECT_EQ(keysOf(j), (Keys{"runwayIdentifier", "approachType", "approachSuffix", "numberTransitions",
                             "numberFinalApproachLegs", "numberMissedApproachLegs", "approachTransitions",
                             "finalApproachLegs", "missedApproachLegs"}));
  EXPECT_EQ(j["runwayIdentifier"], "04R");
  EXPECT_EQ(j["approachType"], "LOCALIZER_BACK_COURSE");
  EXPECT_EQ(j["approachSuffix"], "Y");
  EXPECT_EQ(j["numberTransitions"], 9);
  EXPECT_EQ(j["numberFinalApproachLegs"], 0);
  EXPECT_EQ(j["numberMissedApproachLegs"], 3);
  ASSERT_EQ(j["approachTransitions"].size(), 1U);
  EXPECT_EQ(keysOf(j["approachTransitions"][0]), (Keys{"name", "approachType", "numberLegs", "legs"}));
  EXPECT_EQ(j["approachTransitions"][0]["approachType"], "ILS");
  EXPECT_EQ(j["approachTransitions"][0]["numberLegs"], 7);
  EXPECT_EQ(j["approachTransitions"][0]["legs"].size(), 1U);
  EXPECT_EQ(j["finalApproachLegs"].size(), 2U);
  EXPECT_EQ(j["missedApproachLegs"].size(), 1U);

  // Same record with the two values that leave text out: designator 6 adds no letter and suffix 0
  // gives an empty string.
  a.runway_number = 18;
  a.runway_designator = 6;
  a.approach_suffix = '0';
  JsonWriter w2;
  writeApproach(w2, a);
  const auto j2 = parseOrdered(w2.str());
  EXPECT_EQ(j2["runwayIdentifier"], "18");
  EXPECT_EQ(j2["approachSuffix"], "");
}

// As with approaches, counts come from the record and not the lists, so 4 enroute transitions are
// reported while one is present, and 0 common legs while one is written.
TEST(ProcedureConversionTest, KeysChildrenAndReportedCounts) {
  SidData s;
  s.name = "DEEZZ5";
  s.number_enroute_transitions = 4;
  s.number_runway_transitions = 1;
  s.number_approach_legs = 0;
  EnrouteTransitionData e;
  e.name = "SHIPP";
  e.n_approach_legs = 2;
  e.legs = {leg(), leg()};
  s.enroute_transitions.push_back(e);
  RunwayTransitionData r;
  r.runway_number = 31;
  r.runway_designator = 5;  // no letter in procedures
  r.n_approach_legs = 1;
  r.legs = {leg()};
  s.runway_transitions.push_back(r);
  s.approach_legs.push_back(leg());
  JsonWriter w;
  writeProcedure(w, s);
  const auto j = parseOrdered(w.str());
  EXPECT_EQ(keysOf(j),
            (Keys{"name", "numberEnrouteTransitions", "numberRunwayTransitions", "numberApproachLegs",
                  "enrouteTransitions", "runwayTransitions", "approachLegs"}));
  EXPECT_EQ(j["numberEnrouteTransitions"], 4);
  EXPECT_EQ(j["numberApproachLegs"], 0);
  // Enroute transitions are identified by name and runway transitions by runway identifier; the
  // remaining keys are the same.
  EXPECT_EQ(keysOf(j["enrouteTransitions"][0]), (Keys{"name", "numberLegs", "legs"}));
  EXPECT_EQ(j["enrouteTransitions"][0]["legs"].size(), 2U);
  EXPECT_EQ(keysOf(j["runwayTransitions"][0]), (Keys{"runwayIdentifier", "numberLegs", "legs"}));
  EXPECT_EQ(j["runwayTransitions"][0]["runwayIdentifier"], "31");
  EXPECT_EQ(j["approachLegs"].size(), 1U);
}

}  // namespace
}  // namespace aerohub
