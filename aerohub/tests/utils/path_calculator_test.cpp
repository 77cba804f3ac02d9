/*
 * Checks how taxi paths become a network of merged points. A kept path adds two nodes, start then
 * end, with an edge each way. buildNetwork() then merges nodes at equal positions: the earliest
 * survives, takes over the edges of the others in order, and edges aimed at an absorbed node are
 * re-aimed at it. Most tests go through build() with counted guids, so the k-th kept path, from
 * zero, owns g(2k) and g(2k+1) and the expected edges can be worked out by hand. The property test
 * compares the result with a pairwise reference on random networks.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <regex>
#include <set>

#include "sim_types/taxi_paths.h"
#include "support/json_keys.h"
#include "support/pairwise_reference.h"

namespace aerohub {
namespace {

using testing::Keys;
using testing::keysOf;
using testing::parseOrdered;

// The counter sits behind a shared pointer so that copies of the returned function go on counting
// together. A new call starts again at "g0", which lets two calculators be compared guid by guid.
PathCalculator::GuidSource countingGuids() {
  auto next = std::make_shared<int>(0);
  return [next] { return "g" + std::to_string((*next)++); };
}

PathData path(std::uint32_t start, std::uint32_t end, std::uint32_t type = 2, std::uint32_t name = 0,
              float width = 20.0F) {
  PathData p;
  p.path_type = type;
  p.start = start;
  p.end = end;
  p.name_index = name;
  p.path_width = width;
  return p;
}

PointData point(float x, float z, std::uint32_t type = 1, std::uint32_t orientation = 0) {
  return {type, orientation, x, z};
}

struct Built {
  std::vector<TaxiPoint> points;
  std::size_t skipped;
};

// Adds the paths before merging, as buildNetwork() works on the nodes they made. `skipped` is the
// count addTaxiPaths() returns, and the points are those left after the merge.
Built build(const std::vector<PathData>& paths, const std::vector<PointData>& points,
            const std::vector<GateData>& gates = {}, const std::vector<NameData>& names = {{"A"}, {"B"}}) {
  PathCalculator calc(countingGuids());
  const std::size_t skipped = addTaxiPaths(calc, paths, points, gates, names);
  calc.buildNetwork();
  return {calc.points(), skipped};
}

// Keeps the order of the edges, which the tests compare as well.
std::vector<std::string> targets(const TaxiPoint& p) {
  std::vector<std::string> out;
  for (const auto& c : p.connections) out.push_back(c.taxiPointGuid);
  return out;
}

using Guids = std::vector<std::string>;

TEST(PathCalculatorTest, ChainOfTwoPathsJoinsAtTheSharedPoint) {
  const std::vector<PointData> pts = {point(0, 0), point(10, 0), point(20, 0), point(30, 0)};
  const Built b = build({path(1, 2), path(2, 3)}, pts);
  ASSERT_EQ(b.points.size(), 3U);
  EXPECT_EQ(b.points[0].guid, "g0");
  EXPECT_EQ(targets(b.points[0]), (Guids{"g1"}));
  EXPECT_TRUE(b.points[0].isTerminus);
  EXPECT_EQ(b.points[1].guid, "g1");  // point 2: g1 absorbed g2
  EXPECT_EQ(targets(b.points[1]), (Guids{"g0", "g3"}));
  EXPECT_FALSE(b.points[1].isTerminus);
  EXPECT_EQ(b.points[2].guid, "g3");
  EXPECT_EQ(targets(b.points[2]), (Guids{"g1"}));  // was g2, re-aimed at its survivor
  EXPECT_TRUE(b.points[2].isTerminus);
  EXPECT_EQ(b.points[1].biasX, 20.0);
}

TEST(PathCalculatorTest, OnlyPathTypesUpToFourTakePart) {
  const std::vector<PointData> pts = {point(0, 0), point(10, 0)};
  std::vector<PathData> paths;
  // Type 3 is left out because its `end` would be a gate index and this test has no gates;
  // ParkingPathEndsAtTheGate covers it.
  for (std::uint32_t type : {0U, 1U, 2U, 4U, 5U, 6U, 100U}) paths.push_back(path(0, 1, type));
  const Built b = build(paths, pts);
  ASSERT_EQ(b.points.size(), 2U);
  // Parallel edges between the same two points are all kept, one for each path.
  EXPECT_EQ(b.points[0].connections.size(), 4U);
  std::vector<std::uint32_t> types;
  for (const auto& c : b.points[0].connections) types.push_back(c.pathType);
  EXPECT_EQ(types, (std::vector<std::uint32_t>{0, 1, 2, 4}));
}

TEST(PathCalculatorTest, ParkingPathEndsAtTheGate) {
  const std::vector<PointData> pts = {point(5, 5, 3, 1)};
  GateData gate;
  gate.bias_x = 40.5F;
  gate.bias_z = -2.25F;
  // The second 0 is the index of the gate, not of point 0. The gate end becomes a node at the
  // gate's own position, with type and orientation 0.
  const Built b = build({path(0, 0, 3, 1, 18.0F)}, pts, {gate});
  ASSERT_EQ(b.points.size(), 2U);
  EXPECT_EQ(b.points[0].pointType, 3U);
  EXPECT_EQ(b.points[0].orientation, 1U);
  EXPECT_EQ(b.points[1].pointType, 0U);
  EXPECT_EQ(b.points[1].orientation, 0U);
  EXPECT_EQ(b.points[1].biasX, 40.5);
  EXPECT_EQ(b.points[1].biasZ, -2.25);
  for (const auto& p : b.points) {
    ASSERT_EQ(p.connections.size(), 1U);
    EXPECT_TRUE(p.connections[0].isGate);
    EXPECT_EQ(p.connections[0].pathType, 3U);
    EXPECT_EQ(p.connections[0].icao, "B");
    // The product is taken in double and narrowed once; multiplying in float could round to a
    // neighbouring value and fail the exact comparison.
    EXPECT_EQ(p.connections[0].widthFeet, static_cast<float>(18.0 * 3.28084));
  }
}

TEST(PathCalculatorTest, NameIndexBeyondTheNamesGivesNoName) {
  // build() supplies the names A and B, so index 2 is the first one past the end and index 1 the
  // last good one.
  const Built b = build({path(0, 1, 2, 2), path(0, 1, 2, 1)}, {point(0, 0), point(1, 1)});
  EXPECT_EQ(b.points[0].connections[0].icao, "");
  EXPECT_EQ(b.points[0].connections[1].icao, "B");
}

TEST(PathCalculatorTest, ThreePathsAtOnePointMakeATerminus) {
  const std::vector<PointData> pts = {point(0, 0), point(1, 0), point(0, 1), point(-1, 0)};
  const Built b = build({path(0, 1), path(0, 2), path(0, 3)}, pts);
  ASSERT_EQ(b.points.size(), 4U);
  EXPECT_EQ(targets(b.points[0]), (Guids{"g1", "g3", "g5"}));
  // One edge or three make a terminus; exactly two, as in the middle of a chain, do not.
  EXPECT_TRUE(b.points[0].isTerminus);
}

TEST(PathCalculatorTest, DistinctPointsAtOnePositionMerge) {
  // Points 1 and 2 are different taxi points at exactly the same place; +0 and -0 are the same.
  const std::vector<PointData> pts = {point(0, 0), point(7, 0.0F), point(7, -0.0F), point(9, 9)};
  // The nodes are g0, g1 at (7, +0), g2 at (7, -0) and g3; g1 absorbs g2 and takes over its edge
  // to g3.
  const Built b = build({path(0, 1), path(2, 3)}, pts);
  ASSERT_EQ(b.points.size(), 3U);
  EXPECT_EQ(targets(b.points[1]), (Guids{"g0", "g3"}));
}

TEST(PathCalculatorTest, NaNPositionsNeverMerge) {
  const float nan = std::nanf("");
  // NaN equals nothing, itself included, so even two nodes made from the same taxi point stay
  // apart. One NaN coordinate is enough, and each of the four nodes keeps its single edge.
  const Built b = build({path(0, 1), path(1, 0)}, {point(nan, 0), point(1, nan)});
  ASSERT_EQ(b.points.size(), 4U);
  for (const auto& p : b.points) EXPECT_TRUE(p.isTerminus);
}

TEST(PathCalculatorTest, SelfLoopKeepsAnEdgeToTheAbsorbedNodeAndOneToItself) {
  const Built b = build({path(0, 0)}, {point(3, 4)});
  ASSERT_EQ(b.points.size(), 1U);
  // g0 starts with an edge to g1, and g1 with one to g0. When g0 absorbs g1 it appends that edge
  // but does not re-aim its own, so a target can name a guid that is no longer among the points.
  EXPECT_EQ(targets(b.points[0]), (Guids{"g1", "g0"}));
  EXPECT_FALSE(b.points[0].isTerminus);
}

TEST(PathCalculatorTest, EdgesBetweenNodesOfOnePositionFollowTheMergeOrder) {
  // Nodes g0, g2 and g3 share a position: g0 holds g2's edge when g3 is absorbed, so the edge to
  // g3 stays; g3's own edge to g2 was re-aimed at g0 before g3 was absorbed.
  const std::vector<PointData> pts = {point(1, 1), point(2, 2)};
  const Built b = build({path(0, 1), path(0, 0)}, pts);
  ASSERT_EQ(b.points.size(), 2U);
  EXPECT_EQ(targets(b.points[0]), (Guids{"g1", "g3", "g0"}));
  EXPECT_TRUE(b.points[0].isTerminus);
  EXPECT_EQ(targets(b.points[1]), (Guids{"g0"}));
}

TEST(PathCalculatorTest, PathsWithIndicesOutOfRangeAreSkipped) {
  const std::vector<PointData> pts = {point(0, 0), point(1, 0)};
  GateData gate;
  const Built b =
      build({path(0, 2), path(5, 1), path(0, 1, 3), path(0, 0xFFFFFFFFU, 3), path(1, 1, 3), path(0, 1)}, pts,
            {gate, gate});
  // Skipped are end 2 and start 5, with only two points, and gate 0xFFFFFFFF, with only two gates.
  EXPECT_EQ(b.skipped, 3U);
  // Kept: point 0 to gate 1, point 1 to gate 1, point 0 to point 1; gate 1 sits at point 0.
  ASSERT_EQ(b.points.size(), 2U);
  // Skipped paths use up no guids: g0 and g4 are point 0, g1 and g3 gate 1, g2 and g5 point 1. g0
  // absorbs g1, g3 and g4 and gathers their edges in that order; the last one, to g5, is re-aimed
  // at g2.
  EXPECT_EQ(targets(b.points[0]), (Guids{"g1", "g0", "g2", "g2"}));
  EXPECT_EQ(targets(b.points[1]), (Guids{"g0", "g0"}));
}

TEST(PathCalculatorTest, RandomGuidsAreVersionFourAndUnique) {
  PathCalculator calc;
  const std::vector<PathData> paths(50, path(0, 1));
  addTaxiPaths(calc, paths, std::vector<PointData>{point(0, 0), point(1, 1)}, {}, {});
  calc.buildNetwork();
  const std::regex v4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  // pointOrder() still lists absorbed nodes, so fifty copies of one path give 100 guids although
  // points() is left with two.
  std::set<std::string> seen(calc.pointOrder().begin(), calc.pointOrder().end());
  EXPECT_EQ(seen.size(), 100U);
  for (const auto& g : calc.pointOrder()) EXPECT_TRUE(std::regex_match(g, v4)) << g;
  EXPECT_EQ(calc.points().size(), 2U);
}

TEST(PathCalculatorTest, JsonMatchesThePoints) {
  PathCalculator calc(countingGuids());
  GateData gate;
  gate.bias_x = 0.1F;
  addTaxiPaths(calc, std::vector<PathData>{path(0, 1, 1, 0, 21.5F), path(1, 0, 3)},
               std::vector<PointData>{point(0, 0, 2, 1), point(std::nanf(""), 1)},
               std::vector<GateData>{gate}, std::vector<NameData>{{"ALPHA"}});
  calc.buildNetwork();
  JsonWriter w;
  calc.writePoints(w);
  // The parser must keep the order of the keys, since that order is compared below.
  const auto json = parseOrdered(w.str());
  const auto points = calc.points();
  ASSERT_EQ(json.size(), points.size());
  EXPECT_EQ(keysOf(json[0]),
            (Keys{"guid", "isTerminus", "pointType", "orientation", "biasX", "biasZ", "connections"}));
  EXPECT_EQ(keysOf(json[0]["connections"][0]),
            (Keys{"icao", "isGate", "widthFeet", "pathType", "taxiPointGuid"}));
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto& p = points[i];
    EXPECT_EQ(json[i]["guid"], p.guid);
    EXPECT_EQ(json[i]["isTerminus"], p.isTerminus);
    EXPECT_EQ(json[i]["pointType"], p.pointType);
    EXPECT_EQ(json[i]["orientation"], p.orientation);
    // JSON has no NaN, so the writer gives null; comparing NaN with itself would fail anyway.
    if (std::isnan(p.biasX)) {
      EXPECT_TRUE(json[i]["biasX"].is_null());
    } else {
      EXPECT_EQ(json[i]["biasX"].get<double>(), p.biasX);
    }
    ASSERT_EQ(json[i]["connections"].size(), p.connections.size());
    for (std::size_t k = 0; k < p.connections.size(); ++k) {
      const auto& c = json[i]["connections"][k];
      EXPECT_EQ(c["icao"], p.connections[k].icao);
      EXPECT_EQ(c["isGate"], p.connections[k].isGate);
      // Read back as float, because the shortest text of a float may parse to a slightly different
      // double.
      EXPECT_EQ(c["widthFeet"].get<float>(), p.connections[k].widthFeet);
      EXPECT_EQ(c["pathType"], p.connections[k].pathType);
      EXPECT_EQ(c["taxiPointGuid"], p.connections[k].taxiPointGuid);
    }
  }
  // Positions are written as doubles, so a gate at 0.1F shows the digits of the widened value.
  EXPECT_NE(w.str().find(R"("biasX":0.10000000149011612)"), std::string::npos);
}

// Plain comparison would call +0 and -0 equal and NaN unequal to itself; the bits show which
// node's position survived.
bool sameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The grouped calculator against the pairwise reference on networks full of what makes merging
// hard: few distinct positions (including +0, -0 and NaN), self-loops, parking paths, paths of
// every type and indices past the ends of their lists.
TEST(PathCalculatorPropertyTest, AgreesWithThePairwiseReference) {
  constexpr int kNetworks = 4000;
  std::mt19937 random(20240611);
  const float positions[] = {0.0F, -0.0F, 1.0F, 2.5F, -7.0F, std::nanf("")};
  auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
  std::size_t merges = 0;
  for (int round = 0; round < kNetworks; ++round) {
    std::vector<PointData> pts(pick(8) + 1);
    for (auto& p : pts) p = point(positions[pick(6)], positions[pick(6)], pick(4), pick(2));
    std::vector<GateData> gates(pick(4));
    for (auto& g : gates) {
      g.bias_x = positions[pick(6)];
      g.bias_z = positions[pick(6)];
    }
    std::vector<NameData> names(pick(3));
    for (std::size_t i = 0; i < names.size(); ++i) names[i].name = "N" + std::to_string(i);
    std::vector<PathData> paths(pick(14));
    for (auto& p : paths) {
      // Indices reach two past the points, types run from 0 to 6, and name indices up to 3 with
      // two names at most, so skipped paths and missing names turn up too.
      p = path(pick(static_cast<std::uint32_t>(pts.size()) + 2),
               pick(static_cast<std::uint32_t>(pts.size()) + 2), pick(7), pick(4),
               static_cast<float>(pick(40)));
      if (pick(5) == 0) p.end = p.start;  // self-loop
    }

    // Both sides get a guid source starting at g0, so their guids agree only if they create nodes
    // in the same order.
    PathCalculator calc(countingGuids());
    addTaxiPaths(calc, paths, pts, gates, names);
    calc.buildNetwork();
    const auto fast = calc.points();

    auto ref = testing::pairwisePointsFromPaths(paths, pts, gates, names, countingGuids());
    testing::pairwiseBuildNetwork(ref);
    ASSERT_TRUE(ref.error.empty()) << ref.error;
    const auto expected = testing::pairwiseNetworkPoints(ref);
    // Nodes made less nodes left is the number absorbed.
    merges += ref.nodes.size() - expected.size();

    ASSERT_EQ(calc.pointOrder(), ref.pointOrder) << "round " << round;
    ASSERT_EQ(fast.size(), expected.size()) << "round " << round;
    for (std::size_t i = 0; i < fast.size(); ++i) {
      SCOPED_TRACE("round " + std::to_string(round) + " node " + expected[i].guid);
      EXPECT_EQ(fast[i].guid, expected[i].guid);
      EXPECT_EQ(fast[i].isTerminus, expected[i].isTerminus);
      EXPECT_EQ(fast[i].pointType, expected[i].pointType);
      EXPECT_EQ(fast[i].orientation, expected[i].orientation);
      EXPECT_TRUE(sameBits(fast[i].biasX, expected[i].biasX));
      EXPECT_TRUE(sameBits(fast[i].biasZ, expected[i].biasZ));
      EXPECT_EQ(fast[i].connections, expected[i].connections);
    }
    // EXPECT failures do not end the test, so stop after the first bad round instead of reporting
    // thousands. The leading :: is needed because `testing` alone means aerohub::testing here.
    if (::testing::Test::HasFailure()) return;
  }
  // The generator must actually exercise merging.
  EXPECT_GT(merges, static_cast<std::size_t>(kNetworks));
}

}  // namespace
}  // namespace aerohub
