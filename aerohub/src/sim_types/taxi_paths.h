#pragma once

// The taxi records of a collection read into the path calculator: the paths that take part in the
// network, each between two taxi points or from a taxi point to a parking spot.

#include <cstddef>
#include <cstdint>
#include <span>

#include "sim_types/gate_data.h"
#include "sim_types/name_data.h"
#include "sim_types/path_data.h"
#include "sim_types/point_data.h"
#include "utils/path_calculator.h"

namespace aerohub {

// Only these path types take part in the network; 3 is a path to a parking spot.
inline constexpr std::uint32_t kLastNetworkPathType = 4;
inline constexpr std::uint32_t kParkingPathType = 3;

// Returns how many paths were skipped because an index named no taxi point or parking spot.
std::size_t addTaxiPaths(PathCalculator& calculator, std::span<const PathData> paths,
                         std::span<const PointData> points, std::span<const GateData> gates,
                         std::span<const NameData> names);

}  // namespace aerohub
