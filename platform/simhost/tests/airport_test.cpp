// The airport file form: reading with errors that name the key, writing back, and generated airports.
#include <gtest/gtest.h>

#include "airport.h"
#include "airport_generator.h"
#include "facility_schema.h"

namespace simhost {
namespace {

using nlohmann::json;

// The schema gives the position of a block's list, and the same position indexes the airport's
// children. The name must be one the schema has, because the lookup result is dereferenced
// unchecked.
std::size_t listSize(const Airport& airport, std::string_view block) {
  return airport.root.children.at(static_cast<std::size_t>(*findChildSlot(airportBlock(), block))).size();
}

// Same lookup for a field of the airport itself. It reads the numeric half of the value; text
// fields such as NAME are read through .text instead.
double rootNumber(const Airport& airport, std::string_view field) {
  return airport.root.values.at(static_cast<std::size_t>(*findField(airportBlock(), field))).number;
}

TEST(AirportFile, TheHandMadeAirportLoadsWithItsCounts) {
  const Airport airport = loadAirportFile(std::string(SIMHOST_TEST_DATA_DIR) + "/airports/KCVR.json");
  EXPECT_EQ(airport.icao, "KCVR");
  EXPECT_EQ(airport.region, "K5");
  EXPECT_EQ(listSize(airport, "RUNWAY"), 3u);
  EXPECT_EQ(rootNumber(airport, "N_RUNWAYS"), 3);
  // The count is compared with the length of the list, not with a literal, so the test file can
  // gain taxi paths without a change here.
  EXPECT_EQ(rootNumber(airport, "N_TAXI_PATHS"), static_cast<double>(listSize(airport, "TAXI_PATH")));
  EXPECT_EQ(airport.root.values.at(static_cast<std::size_t>(*findField(airportBlock(), "NAME"))).text,
            "Cedar Valley Regional Airport");
  // ParkingRunsOutWhenEverySpotIsTaken fills exactly these six spots.
  EXPECT_EQ(parkingSpots(airport).size(), 6u);
  // The 32-byte short name is cut where the 64-byte one is not.
  const Airport longName = readAirport(
      json::parse(R"({"icao": "KX", "name": "A name that is far longer than thirty-one bytes"})"), "long");
  // One of the 32 bytes is for the terminator, so 31 characters remain, and the last one kept here
  // is the space after "than". The full name has 47 characters and fits NAME64.
  EXPECT_EQ(longName.root.values.at(static_cast<std::size_t>(*findField(airportBlock(), "NAME"))).text,
            "A name that is far longer than ");
  EXPECT_EQ(longName.root.values.at(static_cast<std::size_t>(*findField(airportBlock(), "NAME64"))).text,
            "A name that is far longer than thirty-one bytes");
}

TEST(AirportFile, MistakesAreReportedWithTheirKeyPath) {
  struct Case {
    const char* document;
    const char* message;
  };
  // The paths start with "test", the source name passed to readAirport(), and list positions count
  // from 0. A taxi name of 41 bytes is an error, whereas an airport name that is too long for NAME
  // is cut. The expected texts may be just the beginning of a message.
  const Case cases[] = {
      {R"({"icao": "KX", "runways": [{"lenght": 3}]})", "test.runways[0].lenght: unknown key for RUNWAY"},
      {R"({"icao": "KX", "runways": [{"surface": "LAVA"}]})",
       "test.runways[0].surface: unknown name \"LAVA\""},
      {R"({"icao": "KX", "runways": [{"primary_number": 9.5}]})",
       "test.runways[0].primary_number: expected a whole"},
      {R"({"icao": "KX", "n_runways": 4})", "test.n_runways: counts come from the lists"},
      {R"({"icao": "KX", "taxi_names": ["THIS NAME IS LONGER THAN THIRTY-ONE BYTES"]})",
       "test.taxi_names[0]: longer than 31 bytes"},
      {R"({"icao": "KX", "approaches": [{"suffix": "XY"}]})",
       "test.approaches[0].suffix: expected one character"},
      {R"({"icao": "KX", "frequencies": {"type": 1}})", "test.frequencies: expected a list"},
      {R"({"name": "nameless"})", "the airport needs an \"icao\""},
      {R"({"icao": "KX", "taxi_parkings": [{"number": -1}]})",
       "test.taxi_parkings[0].number: expected a whole"},
  };
  for (const Case& c : cases) {
    try {
      // Only std::runtime_error is caught. A typing mistake in a document would make json::parse
      // throw its own exception type, which is not derived from it, so the test would fail instead
      // of passing for the wrong reason.
      readAirport(json::parse(c.document), "test");
      ADD_FAILURE() << "accepted " << c.document;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

TEST(AirportFile, NamesAndCodesAreTheSameValues) {
  const Airport byName = readAirport(
      json::parse(R"({"icao": "KX", "runways": [{"surface": "asphalt", "primary_designator": "L"}],
                      "approaches": [{"type": "ILS", "suffix": "Z", "final_legs": [{"type": "TF", "fix_type": "W"}]}]})"),
      "names");
  const Airport byCode =
      readAirport(json::parse(R"({"icao": "KX", "runways": [{"surface": 4, "primary_designator": 1}],
                      "approaches": [{"type": 4, "suffix": 90, "final_legs": [{"type": 18, "fix_type": 87}]}]})"),
                  "codes");
  // Comparing the written forms covers all the pairs at once: asphalt and 4, L and 1, ILS and 4,
  // TF and 18. The one-character fields hold character codes, so Z equals 90 and W equals 87.
  // Names are also accepted in lower case, as "asphalt" shows.
  EXPECT_EQ(airportToJson(byName), airportToJson(byCode));
  // No suffix means the character '0'.
  const Airport plain = readAirport(json::parse(R"({"icao": "KX", "approaches": [{"type": 4}]})"), "plain");
  EXPECT_EQ(airportToJson(plain)["approaches"][0]["suffix"], 48);
}

TEST(AirportFile, WritingAndReadingBackGivesTheSameAirport) {
  const Airport airport = loadAirportFile(std::string(SIMHOST_TEST_DATA_DIR) + "/airports/KCVR.json");
  const json written = airportToJson(airport);
  const Airport again = readAirport(written, "again");
  // The second writing is compared with the first, not with the file on disk, so the file may use
  // names or leave out defaults.
  EXPECT_EQ(airportToJson(again), written);
  EXPECT_EQ(again.icao, "KCVR");
}

TEST(GeneratedAirport, HasExactlyTheTaxiPathsAskedFor) {
  for (std::size_t paths : {1u, 7u, 100u, 2500u, 10000u}) {
    // The remainder keeps the code short, since one that is too long is refused: 7 gives XG7,
    // while 100, 2500 and 10000 all give XG0.
    const Airport airport = generateAirport("XG" + std::to_string(paths % 100), paths);
    EXPECT_EQ(listSize(airport, "TAXI_PATH"), paths);
    EXPECT_EQ(rootNumber(airport, "N_TAXI_PATHS"), static_cast<double>(paths));
    // Integer division, so 1 and 7 paths give no parking at all, 100 give 10, 2500 give 250 and
    // 10000 give 1000.
    EXPECT_EQ(listSize(airport, "TAXI_PARKING"), (paths + 1) / 10);
    // Even a single path needs a point at each end.
    EXPECT_GE(listSize(airport, "TAXI_POINT"), 2u);
    EXPECT_EQ(listSize(airport, "APPROACH"), 4u);
    // What the generator makes reads back through the file form.
    if (paths <= 100) {
      EXPECT_EQ(airportToJson(readAirport(airportToJson(airport), "generated")), airportToJson(airport));
    }
  }
  // Two separate runs with the same arguments must agree, so the generator may not depend on the
  // time or on an unseeded random source.
  EXPECT_EQ(airportToJson(generateAirport("XSAME", 300)), airportToJson(generateAirport("XSAME", 300)));
  EXPECT_THROW(generateAirport("", 10), std::invalid_argument);
  EXPECT_THROW(generateAirport("TOOLONGICAO", 10), std::invalid_argument);
  EXPECT_THROW(generateAirport("XZ", 0), std::invalid_argument);
}

// Where two items differ, as a path of list slots and field numbers; empty when they are the same.
std::string firstDifference(const FacilityItem& a, const FacilityItem& b, const std::string& at = "root") {
  // Comparing the sizes first keeps the indexing below within range for both items.
  if (a.values.size() != b.values.size() || a.children.size() != b.children.size()) return at + " shape";
  for (std::size_t i = 0; i < a.values.size(); ++i) {
    // Numbers are compared exactly, with no tolerance, so a value that loses digits in writing and
    // reading counts as a difference.
    if (a.values[i].number != b.values[i].number || a.values[i].text != b.values[i].text)
      return at + " field " + std::to_string(i) + " '" + a.values[i].text + "' / '" + b.values[i].text + "'";
  }
  for (std::size_t slot = 0; slot < a.children.size(); ++slot) {
    // Lists of unequal length are reported by their slot, and their items are not compared.
    if (a.children[slot].size() != b.children[slot].size()) return at + " slot " + std::to_string(slot);
    for (std::size_t i = 0; i < a.children[slot].size(); ++i) {
      // The path grows with each level. A result such as "root/2[0]/1[4] field 3" points to field
      // 3 of item 4 in slot 1, inside item 0 of slot 2.
      auto found = firstDifference(a.children[slot][i], b.children[slot][i],
                                   at + "/" + std::to_string(slot) + "[" + std::to_string(i) + "]");
      if (!found.empty()) return found;
    }
  }
  return {};
}

// `--synthetic-airport` serves the generated airport; `--generate-airport` writes it to be read back.
TEST(GeneratedAirport, TheServedAirportIsTheOneWritten) {
  const Airport served = generateAirport("KSMA", 120);
  const Airport written = readAirport(airportToJson(served), "written");
  // The item trees are compared directly here. Comparing two JSON forms would miss a value that
  // the writer leaves out both times.
  EXPECT_EQ(firstDifference(served.root, written.root), "");
  const auto text = [](const Airport& airport, std::string_view field) {
    return airport.root.values.at(static_cast<std::size_t>(*findField(airportBlock(), field))).text;
  };
  // NAME is the shorter field, so equality means that the generated name fits into it uncut.
  EXPECT_EQ(text(served, "NAME"), text(served, "NAME64"));
  EXPECT_EQ(text(written, "NAME64"), airportToJson(served).at("name").get<std::string>());
}

TEST(GeneratedAirport, PathsJoinPointsThatExist) {
  const Airport airport = generateAirport("XCHK", 5000);
  // Finds the schema block of a taxi path through the airport's child slot, because the fields
  // START, END and TYPE are looked up in that block and not in the airport's.
  const int pathBlock =
      blockInfo(airportBlock())
          .children.at(static_cast<std::size_t>(*findChildSlot(airportBlock(), "TAXI_PATH")));
  const auto field = [&](std::string_view name) {
    return static_cast<std::size_t>(*findField(pathBlock, name));
  };
  const std::size_t points = listSize(airport, "TAXI_POINT");
  const std::size_t parkings = listSize(airport, "TAXI_PARKING");
  for (const auto& path :
       airport.root.children.at(static_cast<std::size_t>(*findChildSlot(airportBlock(), "TAXI_PATH")))) {
    const auto start = static_cast<std::size_t>(path.values[field("START")].number);
    const auto end = static_cast<std::size_t>(path.values[field("END")].number);
    // TYPE decides which list END refers to: for type 3 it is a position in the parkings,
    // otherwise in the points. START is a position in the points in either case. Positions count
    // from 0, so they must stay below the list size.
    const bool parking = path.values[field("TYPE")].number == 3;
    EXPECT_LT(start, points);
    EXPECT_LT(end, parking ? parkings : points);
  }
}

}  // namespace
}  // namespace simhost
