/*
 * Describes a taxi point as four packed 4-byte fields. Paths refer to points by index, so a
 * point's place in its list matters.
 */
#pragma once

#include <cstdint>
#include <string_view>

#include "sim_types/record_layout.h"

namespace aerohub {

// A taxi point; bias_x and bias_z are its offsets from the airport reference point.
struct PointData {
  static constexpr std::string_view kKindName = "PointData";
  static constexpr std::string_view kQualifiedName = "aerohub::sim_types::point_data::PointData";
  static constexpr std::size_t kSize = 16;

  std::uint32_t point_type = 0;
  // Unsigned here but signed in GateData, so the two are decoded and read from JSON by different
  // codecs.
  std::uint32_t orientation = 0;
  float bias_x = 0.0F;
  float bias_z = 0.0F;

  bool operator==(const PointData&) const = default;
};

template <>
struct Layout<PointData> {
  using R = PointData;
  static constexpr auto kFields = std::tuple{
      layout::num("TYPE", "point_type", &R::point_type),
      layout::num("ORIENTATION", "orientation", &R::orientation),
      layout::num("BIAS_X", "bias_x", &R::bias_x),
      layout::num("BIAS_Z", "bias_z", &R::bias_z),
  };
};

}  // namespace aerohub
