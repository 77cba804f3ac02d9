#pragma once

#include <cstdint>
#include <string_view>

#include "sim_types/record_layout.h"

namespace aerohub {

// A runway start position, matched to runway ends by number and designator.
struct StartData {
  static constexpr std::string_view kKindName = "StartData";
  static constexpr std::string_view kQualifiedName = "aerohub::sim_types::start_data::StartData";
  // Three 8-byte doubles and two 4-byte integers: 24 + 8 = 32.
  static constexpr std::size_t kSize = 32;

  double latitude = 0.0;
  double longitude = 0.0;
  double altitude = 0.0;
  std::int32_t number = 0;
  std::int32_t designator = 0;

  bool operator==(const StartData&) const = default;
};

template <>
struct Layout<StartData> {
  using R = StartData;
  static constexpr auto kFields = std::tuple{
      layout::num("LATITUDE", "latitude", &R::latitude),
      layout::num("LONGITUDE", "longitude", &R::longitude),
      layout::num("ALTITUDE", "altitude", &R::altitude),
      layout::num("NUMBER", "number", &R::number),
      layout::num("DESIGNATOR", "designator", &R::designator),
  };
};

}  // namespace aerohub
