#pragma once

// The network step exactly as first described: every pair of nodes compared, the later merged into
// the earlier, every other node's edges re-aimed after each merge. Kept as the reference the grouped
// calculator must agree with, and as the baseline of the benchmark.

#include <span>
#include <string>
#include <vector>

#include "sim_types/taxi_paths.h"

namespace aerohub::testing {

struct PairwiseNetwork {
  std::vector<std::string> pointOrder;
  // Nodes in creation order; merged ones are left with no connections and flagged.
  std::vector<TaxiPoint> nodes;
  std::vector<bool> merged;
  std::string error;
};

// Points from paths as the calculator makes them (out-of-range paths skipped), with the same
// guid source so both sides name their nodes alike.
PairwiseNetwork pairwisePointsFromPaths(std::span<const PathData> paths, std::span<const PointData> points,
                                        std::span<const GateData> gates, std::span<const NameData> names,
                                        const PathCalculator::GuidSource& guids);

void pairwiseBuildNetwork(PairwiseNetwork& network);

// The surviving nodes in creation order, isTerminus set.
std::vector<TaxiPoint> pairwiseNetworkPoints(const PairwiseNetwork& network);

}  // namespace aerohub::testing
