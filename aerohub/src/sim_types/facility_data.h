#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sim_types/record_layout.h"

namespace aerohub {

// The airport header record.
struct FacilityData {
  static constexpr std::string_view kKindName = "FacilityData";
  static constexpr std::string_view kQualifiedName = "aerohub::sim_types::facility_data::FacilityData";
  // Three doubles take 24 bytes, four counts 16, the texts 64 + 8 + 8 and magvar 4, which makes
  // 124.
  static constexpr std::size_t kSize = 124;

  double latitude = 0.0;
  double longitude = 0.0;
  double altitude = 0.0;  // metres
  std::int32_t num_runways = 0;
  std::int32_t num_starts = 0;
  std::int32_t num_taxi_points = 0;
  std::int32_t num_taxi_paths = 0;
  std::string name;
  std::string icao;
  std::optional<std::string> region;
  float magvar = 0.0F;

  bool operator==(const FacilityData&) const = default;
};

// The region an airport without one is filed under: the first two characters of a four-character
// ICAO, otherwise "ZZ".
std::string fallbackRegion(std::string_view icao);

template <>
struct Layout<FacilityData> {
  using R = FacilityData;
  static constexpr auto kFields = std::tuple{
      layout::num("LATITUDE", "latitude", &R::latitude),
      layout::num("LONGITUDE", "longitude", &R::longitude),
      layout::num("ALTITUDE", "altitude", &R::altitude),
      layout::num("N_RUNWAYS", "num_runways", &R::num_runways),
      layout::num("N_STARTS", "num_starts", &R::num_starts),
      // The traffic definition asks for the taxi counts too (it leaves out blocks only); the traffic
      // collection leaves them out.
      layout::fullAirportOnly(layout::num("N_TAXI_POINTS", "num_taxi_points", &R::num_taxi_points)),
      layout::fullAirportOnly(layout::num("N_TAXI_PATHS", "num_taxi_paths", &R::num_taxi_paths)),
      layout::text<64>("NAME64", "name64", &R::name),
      layout::text<8>("ICAO", "icao", &R::icao),
      layout::optionalText<8>("REGION", "region", &R::region),
      layout::num("MAGVAR", "magvar", &R::magvar),
  };
  // An empty region is treated like a missing one. The fallback is built from icao, so that member
  // has to be filled first; "EGLL" gives "EG".
  static void afterDecode(R& r) {
    if (!r.region || r.region->empty()) r.region = fallbackRegion(r.icao);
  }
};

}  // namespace aerohub
