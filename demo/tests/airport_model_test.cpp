/*
 * Checks what readAirport makes of a generated airport file, and the local coordinates and summary
 * lines built on it. Each file test fills an empty airport, reads it, and stops at once with the
 * reader's error if no value came back. The expected figures are worked out from the fixture's
 * constants, so a change there shows up here.
 */
#include "airport_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "airport_fixture.h"
#include "readouts.h"

namespace demo {
namespace {

using namespace demo::testing;
using nlohmann::json;

TEST(AirportModel, PairsRunwayEndsAndKeepsALoneEnd) {
  json file = emptyAirport();
  // The first two entries are one strip seen from both ends. The third repeats their identifiers
  // about 1112 m further north, so a match by name alone would pair it wrongly.
  file["runways"] = {runwayEnd("09", "27", kRefLatitude, kRefLongitude, 90, 7874, 148),
                     runwayEnd("27", "09", kRefLatitude, kRefLongitude, 270, 7874, 148),
                     // Same identifiers at another place: a different runway, not the other end.
                     runwayEnd("09", "27", kRefLatitude + 0.01, kRefLongitude, 90, 3000, 75),
                     runwayEnd("18L", "36R", kRefLatitude, kRefLongitude, 180, 5000, 100)};
  const auto airport = readAirport(file);
  ASSERT_TRUE(airport.value) << airport.error;
  ASSERT_EQ(airport.value->runways.size(), 3U);
  // Ends are counted as they stand in the file, so four ends make three runways here, two of them
  // with a lone end.
  EXPECT_EQ(airport.value->runwayEnds, 4U);
  EXPECT_EQ(airport.value->runways[0].identifier, "09");
  EXPECT_EQ(airport.value->runways[0].reverseIdentifier, "27");
  // 7874 ft divided by 3.28084 is just under 2400 m, hence the tolerance.
  EXPECT_NEAR(airport.value->runways[0].lengthMetres, 2400.0, 0.1);
  EXPECT_NEAR(airport.value->runways[1].center.y, 0.01 * kMetresPerDegree, 1e-6);
  EXPECT_EQ(airport.value->runways[2].identifier, "18L");
  // Runway 09's threshold is at its west end, 27's at the east end.
  EXPECT_NEAR(airport.value->runways[0].threshold().x, -1200.0, 0.1);
  // Half of 2400 m on either side of the centre, which lies at the reference point.
  EXPECT_NEAR(airport.value->runways[0].oppositeThreshold().x, 1200.0, 0.1);
}

TEST(AirportModel, GateLabelsReadAsOnTheApron) {
  // "NONE" drops a name or suffix, a one-letter name joins the number without a space, and a
  // one-letter suffix follows the number directly, while the longer suffix "GATE" is set apart by
  // a space.
  const std::vector<std::tuple<std::string, int, std::string, std::string>> cases = {
      {"GATE", 2, "A", "GATE 2A"},       {"GATE", 12, "NONE", "GATE 12"},
      {"A", 12, "NONE", "A12"},          {"NONE", 5, "NONE", "5"},
      {"PARKING", 7, "B", "PARKING 7B"}, {"N_PARKING", 3, "GATE", "N_PARKING 3 GATE"},
  };
  json file = emptyAirport();
  for (const auto& [name, number, suffix, label] : cases)
    file["gates"].push_back(gate(name, number, suffix, 0, 0));
  const auto airport = readAirport(file);
  ASSERT_TRUE(airport.value) << airport.error;
  ASSERT_EQ(airport.value->gates.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(airport.value->gates[i].label, std::get<3>(cases[i]));
}

TEST(AirportModel, CountsWhatTheSummaryShows) {
  json file = emptyAirport();
  file["approaches"] = json::array({json::object(), json::object()});
  file["sids"] = json::array({json::object()});
  file["comms"] = {{{"frequency", 4},
                    {"frequencyTypeAsString", "TOWER"},
                    {"commValue", "118.3"},
                    {"commName", "CEDAR VALLEY TOWER"}}};
  // a and b name each other, which makes one link and not two. "gone" is no node of this file and
  // is counted as dangling.
  file["rawTaxiPoints"] = {node("a", 0, 0, {connection("b"), connection("gone")}),
                           node("b", 10, 0, {connection("a")})};
  const auto airport = readAirport(file);
  ASSERT_TRUE(airport.value) << airport.error;
  EXPECT_EQ(airport.value->approaches, 2U);
  EXPECT_EQ(airport.value->sids, 1U);
  EXPECT_EQ(airport.value->stars, 0U);
  EXPECT_EQ(airport.value->taxiNodes.size(), 2U);
  EXPECT_EQ(airport.value->taxiLinks.size(), 1U);
  EXPECT_EQ(airport.value->danglingConnections, 1U);
  const auto lines = airportSummaryLines(*airport.value);
  ASSERT_EQ(lines.size(), 7U);
  EXPECT_EQ(lines[3], "  taxi network   2 nodes, 1 links");
  EXPECT_EQ(lines[4], "  procedures     2 approaches, 1 departures (SID), 0 arrivals (STAR)");
  EXPECT_EQ(lines[6], "    TOWER      118.3    CEDAR VALLEY TOWER");
}

TEST(AirportModel, LocalPositionsRoundTrip) {
  // The southern case has a negative latitude, and the last one steps from 179.99 to 180.02,
  // across the date line. Its x must still come out as a short way east, not almost a full turn
  // west.
  for (const auto& [lat, lon] :
       std::vector<std::pair<double, double>>{{42.61, -88.425}, {-33.9, 151.2}, {64.1, 179.99}}) {
    const double targetLat = lat + 0.02;
    const double targetLon = lon + 0.03;
    const LocalPoint local = toLocal(targetLat, targetLon, lat, lon);
    EXPECT_GT(local.x, 0);
    EXPECT_NEAR(local.y, 0.02 * kMetresPerDegree, 1e-6);
    const auto [backLat, backLon] = fromLocal(local, lat, lon);
    EXPECT_NEAR(backLat, targetLat, 1e-9);
    // 180.02 and -179.98 are the same meridian, so the difference is taken modulo 360.
    EXPECT_NEAR(std::remainder(backLon - targetLon, 360.0), 0.0, 1e-9);
  }
}

}  // namespace
}  // namespace demo
