/*
 * Turns an airport's JSON into an Airport in local metres, and converts positions between degrees
 * and those metres. readAirport takes the reference position first, because readRunways measures
 * runway centres from it, then hands the same Airport to four section readers that append to it.
 * Typed helpers fetch the members and throw ReadError with the key's path; readAirport turns that
 * into a failed Outcome, so a half-filled Airport does not reach the caller. A null number travels
 * on as NaN, and the reader decides whether to skip the item or use a default.
 */
#include "airport_model.h"

#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace demo {
namespace {

using nlohmann::json;

constexpr double kFeetPerMetre = 3.28084;
// Length of one degree along a meridian, about 111195 m.
constexpr double kMetresPerDegree = 6371008.8 * std::numbers::pi / 180.0;

struct ReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The reference points into the parsed document, so it is valid only while that lives. A failure
// reads like "airport.gates[3].radius: missing".
const json& member(const json& object, const char* key, const std::string& path) {
  const auto it = object.find(key);
  if (it == object.end()) throw ReadError(path + "." + key + ": missing");
  return *it;
}

// null stands for a non-finite value in these files.
double number(const json& object, const char* key, const std::string& path) {
  const json& value = member(object, key, path);
  // NaN passes through arithmetic such as toLocal, so a caller can test the result once instead of
  // each input.
  if (value.is_null()) return std::numeric_limits<double>::quiet_NaN();
  if (!value.is_number()) throw ReadError(path + "." + key + ": expected a number");
  return value.get<double>();
}

std::string text(const json& object, const char* key, const std::string& path) {
  const json& value = member(object, key, path);
  if (!value.is_string()) throw ReadError(path + "." + key + ": expected a text");
  return value.get<std::string>();
}

bool boolean(const json& object, const char* key, const std::string& path) {
  const json& value = member(object, key, path);
  if (!value.is_boolean()) throw ReadError(path + "." + key + ": expected true or false");
  return value.get<bool>();
}

const json& list(const json& object, const char* key, const std::string& path) {
  const json& value = member(object, key, path);
  if (!value.is_array()) throw ReadError(path + "." + key + ": expected a list");
  return value;
}

// Checked before any key lookup, so a stray number in a list is reported as the wrong type and not
// as a missing key.
const json& item(const json& value, const std::string& path) {
  if (!value.is_object()) throw ReadError(path + ": expected an object");
  return value;
}

std::string at(const std::string& path, const char* key, std::size_t i) {
  return path + "." + key + "[" + std::to_string(i) + "]";
}

bool finite(LocalPoint p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// The text "NONE" marks an absent name or suffix. "GATE", 2, "A" gives "GATE 2A"; "NONE", 7,
// "NONE" gives "7"; "GATE", 2, "LEFT" gives "GATE 2 LEFT".
std::string gateLabel(const std::string& name, double number, const std::string& suffix) {
  std::string label;
  if (name.size() == 1) {
    label = name;  // lettered stands read "A12"
  } else if (name != "NONE") {
    label = name + " ";
  }
  if (std::isfinite(number)) label += std::to_string(static_cast<long long>(number));
  if (suffix.size() == 1) {
    label += suffix;
  } else if (suffix != "NONE" && !suffix.empty()) {
    label += " " + suffix;
  }
  return label;
}

void readRunways(const json& file, Airport& airport) {
  const json& ends = list(file, "runways", "airport");
  // Taken before pairing and skipping, so one runway listed as two ends counts 2 here and adds one
  // entry to runways.
  airport.runwayEnds = ends.size();
  for (std::size_t i = 0; i < ends.size(); ++i) {
    const std::string path = at("airport", "runways", i);
    const json& end = item(ends[i], path);
    Runway runway;
    runway.identifier = text(end, "runwayIdentifier", path);
    runway.reverseIdentifier = text(end, "reverseRunwayIdentifier", path);
    runway.center = toLocal(number(end, "latitudeCenter", path), number(end, "longitudeCenter", path),
                            airport.latitude, airport.longitude);
    runway.bearingDegrees = number(end, "magneticBearingDegrees", path);
    runway.lengthMetres = number(end, "lengthFeet", path) / kFeetPerMetre;
    runway.widthMetres = number(end, "widthFeet", path) / kFeetPerMetre;
    runway.paved = boolean(end, "isPaved", path);
    // Each physical runway comes as its two ends, one after the other; draw it once.
    if (!airport.runways.empty()) {
      // Only the last kept runway is compared, so the two ends must be neighbours in the list:
      // "09L"/"27R" followed by "27R"/"09L", with centres less than 1 m apart on each axis, is one
      // runway.
      const Runway& previous = airport.runways.back();
      if (previous.identifier == runway.reverseIdentifier &&
          previous.reverseIdentifier == runway.identifier &&
          std::abs(previous.center.x - runway.center.x) < 1.0 &&
          std::abs(previous.center.y - runway.center.y) < 1.0) {
        continue;
      }
    }
    // A rectangle cannot be placed without all of these, so a null in one drops the end and counts
    // it; a missing key fails the whole file instead.
    if (!finite(runway.center) || !std::isfinite(runway.bearingDegrees) ||
        !std::isfinite(runway.lengthMetres) || !std::isfinite(runway.widthMetres)) {
      ++airport.skippedItems;
      continue;
    }
    airport.runways.push_back(std::move(runway));
  }
}

void readGates(const json& file, Airport& airport) {
  const json& gates = list(file, "gates", "airport");
  for (std::size_t i = 0; i < gates.size(); ++i) {
    const std::string path = at("airport", "gates", i);
    const json& entry = item(gates[i], path);
    Gate gate;
    const std::string name = text(entry, "gateName", path);
    const std::string suffix = text(entry, "gateSuffix", path);
    gate.label = gateLabel(name, number(entry, "gateNumber", path), suffix);
    // Used directly as metres east and north, unlike the runways' degrees.
    gate.position = {number(entry, "biasX", path), number(entry, "biasZ", path)};
    gate.radiusMetres = number(entry, "radius", path);
    gate.headingDegrees = number(entry, "heading", path);
    gate.title = gate.label;
    // Optional, unlike the members above: an absent list, or an airline without a text name, is
    // passed over without an error. Two names give "GATE 2A (First, Second)".
    if (const auto airlines = entry.find("airlines"); airlines != entry.end() && airlines->is_array()) {
      std::string names;
      for (const json& airline : *airlines) {
        if (airline.is_object() && airline.contains("airlineName") && airline["airlineName"].is_string()) {
          names += (names.empty() ? "" : ", ") + airline["airlineName"].get<std::string>();
        }
      }
      if (!names.empty()) gate.title += " (" + names + ")";
    }
    if (!finite(gate.position)) {
      ++airport.skippedItems;
      continue;
    }
    // Only the position is essential. A negative radius would shrink the drawing's bounds; 0 is
    // drawn at the view's minimum size.
    if (!std::isfinite(gate.radiusMetres) || gate.radiusMetres < 0) gate.radiusMetres = 0;
    if (!std::isfinite(gate.headingDegrees)) gate.headingDegrees = 0;
    airport.gates.push_back(std::move(gate));
  }
}

void readTaxiNetwork(const json& file, Airport& airport) {
  const json& points = list(file, "rawTaxiPoints", "airport");
  // Maps a guid to its index in taxiNodes; indices stay right because nodes are only appended.
  std::unordered_map<std::string, std::size_t> indexOf;
  // Nodes without a position, remembered so that links to them are not counted as dangling.
  std::unordered_set<std::string> skipped;
  // First pass: the nodes, so that connections may name nodes listed after them.
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::string path = at("airport", "rawTaxiPoints", i);
    const json& point = item(points[i], path);
    TaxiNode node{text(point, "guid", path), {number(point, "biasX", path), number(point, "biasZ", path)}};
    // Called for its check alone: the second pass indexes "connections" and "guid" directly, which
    // is valid only because this pass has verified them.
    list(point, "connections", path);
    if (!finite(node.position)) {
      ++airport.skippedItems;
      skipped.insert(node.guid);
      continue;
    }
    // The index is the size before the push. A repeated guid keeps the first node, and the second
    // pass attaches the later entry's connections to it.
    if (indexOf.emplace(node.guid, airport.taxiNodes.size()).second)
      airport.taxiNodes.push_back(std::move(node));
  }
  std::set<std::pair<std::size_t, std::size_t>> seen;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::string path = at("airport", "rawTaxiPoints", i);
    const auto from = indexOf.find(points[i]["guid"].get<std::string>());
    const json& connections = points[i]["connections"];
    for (std::size_t c = 0; c < connections.size(); ++c) {
      const std::string connectionPath = at(path, "connections", c);
      const json& connection = item(connections[c], connectionPath);
      const std::string target = text(connection, "taxiPointGuid", connectionPath);
      const std::string name = text(connection, "icao", connectionPath);
      const double pathType = number(connection, "pathType", connectionPath);
      // The reads above come first, so a malformed connection fails the file even if its node was
      // skipped. That node is already counted, so its links are dropped uncounted.
      if (from == indexOf.end() || skipped.contains(target)) continue;
      const auto to = indexOf.find(target);
      if (to == indexOf.end()) {
        ++airport.danglingConnections;
        continue;
      }
      if (to->second == from->second) continue;
      // Ordering the pair makes 2 to 5 and 5 to 2 the same key, (2, 5); the first connection seen
      // supplies the name and type. minmax returns references here, to map values that outlive the
      // key.
      const auto key = std::minmax(from->second, to->second);
      if (!seen.insert(key).second) continue;
      airport.taxiLinks.push_back(
          {from->second, to->second, name, std::isfinite(pathType) ? static_cast<unsigned>(pathType) : 0U});
    }
  }
}

void readFrequencies(const json& file, Airport& airport) {
  const json& comms = list(file, "comms", "airport");
  for (std::size_t i = 0; i < comms.size(); ++i) {
    const std::string path = at("airport", "comms", i);
    const json& comm = item(comms[i], path);
    airport.frequencies.push_back({text(comm, "frequencyTypeAsString", path), text(comm, "commValue", path),
                                   text(comm, "commName", path)});
  }
}

}  // namespace

LocalPoint toLocal(double latitude, double longitude, double refLatitude, double refLongitude) {
  // Takes the short way round the 180th meridian: from 179.9 to -179.9 the difference is -359.8,
  // which becomes 0.2 degrees east.
  double dLon = std::remainder(longitude - refLongitude, 360.0);
  // A degree of longitude shrinks by the cosine of the latitude: at 60 degrees it is half, about
  // 55.6 km. Using the reference latitude for every point lets fromLocal undo this by one
  // division.
  return {dLon * kMetresPerDegree * std::cos(refLatitude * std::numbers::pi / 180.0),
          (latitude - refLatitude) * kMetresPerDegree};
}

std::pair<double, double> fromLocal(LocalPoint local, double refLatitude, double refLongitude) {
  const double longitude =
      refLongitude + local.x / (kMetresPerDegree * std::cos(refLatitude * std::numbers::pi / 180.0));
  // Brings the longitude back into -180 to 180: 180.1 becomes -179.9.
  return {refLatitude + local.y / kMetresPerDegree, std::remainder(longitude, 360.0)};
}

// Bearings run clockwise from north, hence sine for x and cosine for y. With centre (0, 0),
// bearing 90 and 3000 m this steps back half the length to (-1500, 0).
LocalPoint Runway::threshold() const {
  const double b = bearingDegrees * std::numbers::pi / 180.0;
  return {center.x - std::sin(b) * lengthMetres / 2, center.y - std::cos(b) * lengthMetres / 2};
}

LocalPoint Runway::oppositeThreshold() const {
  const double b = bearingDegrees * std::numbers::pi / 180.0;
  return {center.x + std::sin(b) * lengthMetres / 2, center.y + std::cos(b) * lengthMetres / 2};
}

Outcome<Airport> readAirport(const json& file) {
  if (!file.is_object()) return Outcome<Airport>::failure("the file is not a JSON object");
  if (!file.contains("icaoId")) return Outcome<Airport>::failure("the file holds no airport (no \"icaoId\")");
  try {
    Airport airport;
    airport.icao = text(file, "icaoId", "airport");
    airport.name = text(file, "name", "airport");
    airport.latitude = number(file, "latitude", "airport");
    airport.longitude = number(file, "longitude", "airport");
    // Runway centres are measured from this point, so NaN here would make every one of them NaN.
    if (!std::isfinite(airport.latitude) || !std::isfinite(airport.longitude)) {
      return Outcome<Airport>::failure("airport: the reference position is not a number");
    }
    const double elevation = number(file, "elevationFeet", "airport");
    airport.elevationFeet = std::isfinite(elevation) ? static_cast<int>(elevation) : 0;
    readRunways(file, airport);
    readGates(file, airport);
    readTaxiNetwork(file, airport);
    readFrequencies(file, airport);
    airport.approaches = list(file, "approaches", "airport").size();
    airport.sids = list(file, "sids", "airport").size();
    airport.stars = list(file, "stars", "airport").size();
    return {std::move(airport), {}};
  } catch (const ReadError& e) {
    return Outcome<Airport>::failure(e.what());
  }
}

Outcome<Airport> readAirportText(std::string_view text) {
  // With exceptions turned off, bad JSON comes back as a discarded value.
  json file = json::parse(text, nullptr, false);
  if (file.is_discarded()) return Outcome<Airport>::failure("the file is not valid JSON");
  return readAirport(file);
}

}  // namespace demo
