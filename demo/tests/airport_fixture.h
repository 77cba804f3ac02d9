/*
 * Builds the JSON of a small made-up airport in the form that readAirport and drawAirportText
 * take. A test starts from emptyAirport and fills its arrays with the results of runwayEnd, gate
 * and node, while connection supplies the entries inside a node. Runway ends are placed by
 * latitude and longitude, gates and nodes by metres from the airport's reference point.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <numbers>
#include <string>

namespace demo::testing {

inline constexpr double kRefLatitude = 42.61;
inline constexpr double kRefLongitude = -88.425;
// Length of one degree of latitude on a sphere, about 111195 m, so 0.01 degree is about 1112 m.
inline constexpr double kMetresPerDegree = 6371008.8 * std::numbers::pi / 180.0;

// One end of a runway in the generated file's form.
inline nlohmann::json runwayEnd(const std::string& id, const std::string& reverse, double latitude,
                                double longitude, double bearing, int lengthFeet, int widthFeet,
                                bool paved = true) {
  // A complete runway takes two of these with the same centre, swapped identifiers and bearings
  // 180 degrees apart.
  return {{"runwayIdentifier", id},
          {"reverseRunwayIdentifier", reverse},
          {"latitudeCenter", latitude},
          {"longitudeCenter", longitude},
          {"altitudeCenter", 869},
          {"magneticBearingDegrees", bearing},
          {"lengthFeet", lengthFeet},
          {"widthFeet", widthFeet},
          {"isPaved", paved}};
}

inline nlohmann::json gate(const std::string& name, int number, const std::string& suffix, double x, double z,
                           double radius = 18.0) {
  // biasX counts metres to the east and biasZ metres to the north. The single airline shows up in
  // the gate's title in the picture, as in "GATE 1 (CVA)".
  return {{"gateType", 5},
          {"gateName", name},
          {"gateNumber", number},
          {"gateSuffix", suffix},
          {"radius", radius},
          {"biasX", x},
          {"biasZ", z},
          {"pushback", true},
          {"heading", 0.0},
          {"numberAirlines", 1},
          {"airlines", {{{"airlineName", "CVA"}}}}};
}

// The target is named by guid alone, so it may be a node that the file does not hold. Path type 3
// also sets isGate.
inline nlohmann::json connection(const std::string& to, const std::string& name = "A", int pathType = 1) {
  return {{"icao", name},
          {"isGate", pathType == 3},
          {"widthFeet", 49.2},
          {"pathType", pathType},
          {"taxiPointGuid", to}};
}

inline nlohmann::json node(const std::string& guid, double x, double z,
                           nlohmann::json connections = nlohmann::json::array()) {
  return {{"guid", guid},
          {"isTerminus", false},
          {"pointType", 1},
          {"orientation", 0},
          {"biasX", x},
          {"biasZ", z},
          {"connections", std::move(connections)}};
}

// An airport with nothing in it yet; tests add what they look at.
inline nlohmann::json emptyAirport(const std::string& name = "CEDAR VALLEY REGIONAL") {
  // The lists are present though empty, because a missing one such as "runways" is reported as an
  // error and not read as zero entries.
  return {{"icaoId", "KCVR"},
          {"name", name},
          {"areaCode", "K5"},
          {"hasIfr", false},
          {"latitude", kRefLatitude},
          {"longitude", kRefLongitude},
          {"elevationFeet", 869},
          {"magneticVariation", -3.5},
          {"gates", nlohmann::json::array()},
          {"runways", nlohmann::json::array()},
          {"approaches", nlohmann::json::array()},
          {"sids", nlohmann::json::array()},
          {"stars", nlohmann::json::array()},
          {"comms", nlohmann::json::array()},
          {"rawTaxiPoints", nlohmann::json::array()}};
}

}  // namespace demo::testing
