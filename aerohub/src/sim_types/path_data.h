/*
 * Describes a taxi path, whose ends and name are given as indices into other lists, so reordering
 * those lists would break the link.
 */
#pragma once

#include <cstdint>
#include <string_view>

#include "sim_types/record_layout.h"

namespace aerohub {

// A taxi path between two taxi points, or from a taxi point to a parking spot (type 3).
struct PathData {
  static constexpr std::string_view kKindName = "PathData";
  static constexpr std::string_view kQualifiedName = "aerohub::sim_types::path_data::PathData";
  // Seven 4-byte fields, 7 x 4 = 28.
  static constexpr std::size_t kSize = 28;

  std::uint32_t path_type = 0;
  std::int32_t runway_number = 0;
  std::int32_t runway_designator = 0;
  std::uint32_t start = 0;
  // For type 3 this refers to a parking spot, so check path_type before looking it up among the
  // taxi points.
  std::uint32_t end = 0;
  std::uint32_t name_index = 0;
  float path_width = 0.0F;

  bool operator==(const PathData&) const = default;
};

template <>
struct Layout<PathData> {
  using R = PathData;
  // Paths and JSON keys differ here: "TYPE" is written as "path_type" and "WIDTH" as "path_width".
  static constexpr auto kFields = std::tuple{
      layout::num("TYPE", "path_type", &R::path_type),
      layout::num("RUNWAY_NUMBER", "runway_number", &R::runway_number),
      layout::num("RUNWAY_DESIGNATOR", "runway_designator", &R::runway_designator),
      layout::num("START", "start", &R::start),
      layout::num("END", "end", &R::end),
      layout::num("NAME_INDEX", "name_index", &R::name_index),
      layout::num("WIDTH", "path_width", &R::path_width),
  };
};

}  // namespace aerohub
