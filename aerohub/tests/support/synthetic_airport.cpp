/*
 * Builds one airport from a path count and a seed: fixed header data, runways, frequencies and
 * names, then a square grid of taxi points, then the paths and gates laid over it, and last the
 * procedures. Paths refer to points and gates by index, so the whole grid has to exist before the
 * first path is made. One generator feeds the random choices, so the order of the draws is part of
 * the result: a draw added, dropped or moved changes what follows it for the same seed.
 */
#include "support/synthetic_airport.h"

#include <cmath>
#include <random>
#include <string>

namespace aerohub::testing {
namespace {

ApproachLegData leg(const char* fix, std::int32_t type, float altitude) {
  ApproachLegData l;
  l.leg_type = type;
  l.fix_icao = fix;
  l.fix_region = "K7";
  l.fix_type = 'W';
  l.approach_alt_desc = 2;
  l.altitude1 = altitude;
  l.fix_latitude = 36.1;
  l.fix_longitude = -115.2;
  l.course = 250.5F;
  return l;
}

}  // namespace

JSONCollector syntheticAirport(std::size_t paths, std::uint32_t seed) {
  std::mt19937 random(seed);
  // Gives 0 to n - 1; n must not be zero because of the modulo.
  auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
  JSONCollector c;
  FacilityData airport;
  airport.latitude = 36.0801;
  airport.longitude = -115.1522;
  airport.altitude = 664.5;
  airport.name = "Synthetic International";
  airport.icao = "KSYN";
  airport.region = "K2";
  airport.magvar = -11.5F;
  c.airport = airport;

  for (int r = 0; r < 2; ++r) {
    // The two ends of a runway are numbered 18 apart, half a turn: 7/25 at heading 70, then 8/26
    // at heading 80.
    RunwayData runway;
    runway.latitude = 36.08 + r * 0.01;
    runway.longitude = -115.15;
    runway.altitude = 664.5;
    runway.heading = 70.0F + 10.0F * static_cast<float>(r);
    runway.length = 3200.0F;
    runway.width = 45.0F;
    runway.pattern_altitude = 450.0F;
    runway.primary_number = 7 + r;
    runway.primary_designator = 1;
    runway.secondary_number = 25 + r;
    runway.secondary_designator = 2;
    c.runways.push_back(runway);
  }
  for (std::uint32_t t : {1U, 5U, 6U, 7U, 12U}) {
    // For t = 5 this gives 118125000 and the name "SYN 5".
    c.frequencies.push_back(
        {t, static_cast<std::int32_t>(118000000 + 25000 * t), "SYN " + std::to_string(t)});
  }
  for (int n = 0; n < 12; ++n) c.taxi_names.push_back({std::string(1, static_cast<char>('A' + n))});

  // Grid wide enough for about two paths (right and down) per point.
  const auto side = static_cast<std::uint32_t>(std::ceil(std::sqrt(static_cast<double>(paths) / 2.0))) + 1;
  // 100 paths give ceil(sqrt(50)) + 1 = 9, so 81 points; the + 1 keeps one point even for zero
  // paths.
  for (std::uint32_t y = 0; y < side; ++y) {
    for (std::uint32_t x = 0; x < side; ++x) {
      c.taxi_points.push_back(
          {pick(3), pick(2), static_cast<float>(x) * 40.0F - 500.0F, static_cast<float>(y) * 35.0F - 400.0F});
    }
  }
  std::uniform_real_distribution<float> width(15.0F, 30.0F);
  std::uint32_t cell = 0;
  bool down = false;
  // A cell gives its right path, then its down path, and only then does the walk move on. With
  // side 3 the paths run 0-1, 0-3, 1-2, 1-4 and so on. A gate path leaves `cell` and `down` alone,
  // so an interrupted pair resumes after it.
  while (c.taxi_paths.size() < paths) {
    PathData p;
    p.name_index = pick(14);  // a few beyond the names: no taxiway name
    p.path_width = width(random);
    p.start = cell;
    if (c.taxi_paths.size() % 8 == 7) {
      const PointData& at = c.taxi_points[cell];
      GateData gate;
      gate.gate_type = pick(16);
      gate.name = pick(40);
      gate.number = static_cast<std::uint32_t>(c.gates.size() + 1);
      gate.heading = 90.0F;
      gate.radius = 18.0F;
      gate.bias_x = at.bias_x + 12.5F;
      gate.bias_z = at.bias_z + 7.25F;
      gate.number_airlines = 1;
      gate.airlines.push_back({"SYA"});
      c.gates.push_back(gate);
      p.path_type = 3;
      // For a parking path `end` is an index into the gates, not the points, so it is read after
      // the push.
      p.end = static_cast<std::uint32_t>(c.gates.size() - 1);
    } else {
      const std::uint32_t x = cell % side;
      const std::uint32_t y = cell / side;
      p.path_type = pick(5) == 0 ? 1 : 2;
      // The modulo wraps at the grid's edges and keeps `end` a valid point: with side 3, right of
      // cell 2 is cell 0.
      p.end = down ? ((y + 1) % side) * side + x : y * side + (x + 1) % side;
      if (down) cell = (cell + 1) % (side * side);
      down = !down;
    }
    c.taxi_paths.push_back(p);
  }

  ApproachData approach;
  approach.approach_type = 4;
  approach.approach_suffix = 'Z';
  approach.runway_number = 7;
  approach.runway_designator = 1;
  approach.number_transitions = 1;
  // Must match the number of legs pushed to `final_legs` below.
  approach.number_final_legs = 2;
  ApproachTransitionData transition;
  transition.name = "SYNIAF";
  transition.approach_type = 4;
  transition.n_approach_legs = 1;
  transition.legs.push_back(leg("SYNIA", 15, 1500.0F));
  approach.approach_transitions.push_back(transition);
  approach.final_legs.push_back({leg("SYNFA", 15, 900.0F)});
  approach.final_legs.push_back({leg("RW07L", 18, 700.0F)});
  c.approaches.push_back(approach);

  SidData sid;
  sid.name = "SYN1";
  sid.number_approach_legs = 1;
  sid.approach_legs.push_back(leg("SYNDP", 7, 3000.0F));
  c.sids.push_back(sid);
  StarData star;
  star.name = "SYNAR2";
  star.number_approach_legs = 1;
  star.approach_legs.push_back(leg("SYNAR", 18, 4000.0F));
  c.stars.push_back(star);
  return c;
}

}  // namespace aerohub::testing
