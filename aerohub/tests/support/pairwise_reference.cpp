#include "support/pairwise_reference.h"

#include <unordered_map>

namespace aerohub::testing {

PairwiseNetwork pairwisePointsFromPaths(std::span<const PathData> paths, std::span<const PointData> points,
                                        std::span<const GateData> gates, std::span<const NameData> names,
                                        const PathCalculator::GuidSource& guids) {
  PairwiseNetwork net;
  for (const PathData& path : paths) {
    if (path.path_type > 4) continue;
    const bool parking = path.path_type == 3;
    if (path.start >= points.size() || path.end >= (parking ? gates.size() : points.size())) continue;
    TaxiPoint a;
    a.guid = guids();
    a.pointType = points[path.start].point_type;
    a.orientation = points[path.start].orientation;
    a.biasX = points[path.start].bias_x;
    a.biasZ = points[path.start].bias_z;
    TaxiPoint b;
    b.guid = guids();
    if (parking) {
      b.biasX = gates[path.end].bias_x;
      b.biasZ = gates[path.end].bias_z;
    } else {
      b.pointType = points[path.end].point_type;
      b.orientation = points[path.end].orientation;
      b.biasX = points[path.end].bias_x;
      b.biasZ = points[path.end].bias_z;
    }
    TaxiConnection edge;
    edge.icao = path.name_index < names.size() ? names[path.name_index].name : "";
    edge.isGate = parking;
    edge.widthFeet = static_cast<float>(static_cast<double>(path.path_width) * 3.28084);
    edge.pathType = path.path_type;
    edge.taxiPointGuid = b.guid;
    a.connections.push_back(edge);
    edge.taxiPointGuid = a.guid;
    b.connections.push_back(edge);
    net.pointOrder.push_back(a.guid);
    net.pointOrder.push_back(b.guid);
    net.nodes.push_back(std::move(a));
    net.nodes.push_back(std::move(b));
  }
  net.merged.assign(net.nodes.size(), false);
  return net;
}

void pairwiseBuildNetwork(PairwiseNetwork& net) {
  // The dictionary from guid to node; the nodes live in creation order beside it.
  std::unordered_map<std::string, TaxiPoint*> dictionary;
  for (TaxiPoint& node : net.nodes) dictionary.emplace(node.guid, &node);
  const std::size_t n = net.pointOrder.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& gi = net.pointOrder[i];
    if (net.merged[i]) continue;
    const auto first = dictionary.find(gi);
    if (first == dictionary.end()) {
      net.error = "Unable to retrieve first_point_uuid " + gi + " from taxi_point_dictionary";
      return;
    }
    TaxiPoint& pi = *first->second;
    for (std::size_t j = i + 1; j < n; ++j) {
      const std::string& gj = net.pointOrder[j];
      if (gj == gi || net.merged[j]) continue;
      TaxiPoint& pj = net.nodes[j];
      if (!(pi.biasX == pj.biasX && pi.biasZ == pj.biasZ)) continue;
      pi.connections.insert(pi.connections.end(), pj.connections.begin(), pj.connections.end());
      pj.connections.clear();
      net.merged[j] = true;
      for (std::size_t k = 0; k < n; ++k) {
        if (net.pointOrder[k] == gi || net.pointOrder[k] == gj) continue;
        for (TaxiConnection& c : net.nodes[k].connections) {
          if (c.taxiPointGuid == gj) c.taxiPointGuid = gi;
        }
      }
    }
  }
}

std::vector<TaxiPoint> pairwiseNetworkPoints(const PairwiseNetwork& net) {
  std::vector<TaxiPoint> out;
  for (std::size_t i = 0; i < net.nodes.size(); ++i) {
    if (net.merged[i]) continue;
    TaxiPoint p = net.nodes[i];
    p.isTerminus = p.connections.size() == 1 || p.connections.size() > 2;
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace aerohub::testing
