#pragma once

#include <cstddef>
#include <cstdint>

#include "sim_types/airport_collector.h"

namespace aerohub::testing {

// A deterministic airport of `paths` taxi paths laid over a grid of taxi points, so that most
// points are shared by several paths; every eighth path leads to a parking spot of its own. It has
// two runways, frequencies and one approach, departure and arrival.
JSONCollector syntheticAirport(std::size_t paths, std::uint32_t seed = 7);

}  // namespace aerohub::testing
