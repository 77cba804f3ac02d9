// Airports as the host keeps them: a tree of facility items shaped by the facility schema, read from
// and written to the documented JSON form.
#ifndef SIMHOST_AIRPORT_H
#define SIMHOST_AIRPORT_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace simhost {

struct FieldValue {
  double number = 0;
  std::string text;
};

struct FacilityItem {
  std::vector<FieldValue> values;                   // one per field of its block
  std::vector<std::vector<FacilityItem>> children;  // one list per child slot of its block
};

// An item of that block with default values, and one default item in each single child slot.
FacilityItem makeItem(int block);
// Fills the count fields of the item and of everything below it.
void fillCounts(FacilityItem& item, int block);

struct Airport {
  std::string icao;    // upper case
  std::string region;  // upper case, may be empty
  double latitude = 0;
  double longitude = 0;
  double altitudeMetres = 0;
  double magvar = 0;
  FacilityItem root;  // of the AIRPORT block
};

// Throws std::runtime_error naming the offending key path.
Airport readAirport(const nlohmann::json& document, std::string_view origin);
Airport loadAirportFile(const std::filesystem::path& file);
nlohmann::json airportToJson(const Airport& airport);
// Takes the airport's identity and position from its root item.
void refreshIdentity(Airport& airport);

struct ParkingSpot {
  double latitude = 0;
  double longitude = 0;
  double heading = 0;
  std::uint32_t type = 0;
  std::string label;  // "GATE 12"
};
std::vector<ParkingSpot> parkingSpots(const Airport& airport);

}  // namespace simhost

#endif  // SIMHOST_AIRPORT_H
