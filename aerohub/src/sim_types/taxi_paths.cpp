#include "sim_types/taxi_paths.h"

#include <string>

namespace aerohub {

std::size_t addTaxiPaths(PathCalculator& calculator, std::span<const PathData> paths,
                         std::span<const PointData> points, std::span<const GateData> gates,
                         std::span<const NameData> names) {
  std::size_t skipped = 0;
  for (const PathData& path : paths) {
    if (path.path_type > kLastNetworkPathType) continue;
    const bool toParking = path.path_type == kParkingPathType;
    if (path.start >= points.size() || path.end >= (toParking ? gates.size() : points.size())) {
      ++skipped;
      continue;
    }
    const PointData& a = points[path.start];
    const PathCalculator::Node from{a.point_type, a.orientation, a.bias_x, a.bias_z};
    PathCalculator::Node to{};
    if (toParking) {
      const GateData& g = gates[path.end];
      to = {0, 0, g.bias_x, g.bias_z};
    } else {
      const PointData& b = points[path.end];
      to = {b.point_type, b.orientation, b.bias_x, b.bias_z};
    }
    calculator.addPath(
        from, to,
        {path.name_index < names.size() ? names[path.name_index].name : std::string(), toParking,
         static_cast<float>(static_cast<double>(path.path_width) * 3.28084), path.path_type});
  }
  return skipped;
}

}  // namespace aerohub
