#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace demo {

// A value or the reason there is none.
template <typename T>
struct Outcome {
  std::optional<T> value;
  std::string error;
  static Outcome failure(std::string why) { return Outcome{std::nullopt, std::move(why)}; }
};

// Positions are metres east (x) and north (y) of the airport's reference point.
struct LocalPoint {
  double x = 0;
  double y = 0;
};

struct Runway {
  std::string identifier;         // this end, e.g. "09L"
  std::string reverseIdentifier;  // the opposite end
  LocalPoint center;
  double bearingDegrees = 0;  // direction of travel from this end's threshold
  double lengthMetres = 0;
  double widthMetres = 0;
  bool paved = false;
  // Threshold of this end and of the opposite one.
  LocalPoint threshold() const;
  LocalPoint oppositeThreshold() const;
};

struct Gate {
  std::string label;  // "GATE 2A", "RAMP 7", ...
  std::string title;  // the longer text shown on hover
  LocalPoint position;
  double radiusMetres = 0;
  double headingDegrees = 0;
};

struct TaxiNode {
  std::string guid;
  LocalPoint position;
};

struct TaxiLink {
  std::size_t from = 0;  // indices into Airport::taxiNodes
  std::size_t to = 0;
  std::string name;  // taxiway name, may be empty
  unsigned pathType = 0;
};

struct Frequency {
  std::string type;  // "TOWER", ...
  std::string mhz;   // as written in the file, "118.3"
  std::string name;
};

// What a generated airport file holds, in the terms the demo shows and draws.
struct Airport {
  std::string icao;
  std::string name;
  double latitude = 0;
  double longitude = 0;
  int elevationFeet = 0;
  std::vector<Runway> runways;  // one per physical runway (both ends paired)
  std::size_t runwayEnds = 0;
  std::vector<Gate> gates;
  std::vector<TaxiNode> taxiNodes;
  std::vector<TaxiLink> taxiLinks;      // distinct node pairs, each once
  std::size_t danglingConnections = 0;  // connections naming a node the file does not hold
  std::size_t skippedItems = 0;         // items without a finite position
  std::size_t approaches = 0;
  std::size_t sids = 0;
  std::size_t stars = 0;
  std::vector<Frequency> frequencies;
};

// Reads a generated airport file's JSON. Fails, naming the key, when the file holds no airport or a
// member it needs is missing or of the wrong type; items whose position is null (non-finite) are
// skipped and counted.
Outcome<Airport> readAirport(const nlohmann::json& file);
Outcome<Airport> readAirportText(std::string_view text);

// Local metres of a position, for a reference latitude and longitude (equirectangular, which is exact
// enough across an airfield).
LocalPoint toLocal(double latitude, double longitude, double refLatitude, double refLongitude);
// The inverse: latitude (first) and longitude (second) of a local position.
std::pair<double, double> fromLocal(LocalPoint local, double refLatitude, double refLongitude);

}  // namespace demo
