// Large synthetic airports for benchmarks: a grid of taxiways with the requested number of taxi
// paths, parking spots along it, runways, frequencies and procedures.
#ifndef SIMHOST_AIRPORT_GENERATOR_H
#define SIMHOST_AIRPORT_GENERATOR_H

#include <cstddef>
#include <string>

#include "airport.h"

namespace simhost {

// Deterministic: the same ICAO and path count give the same airport. Throws std::invalid_argument for
// an ICAO that does not fit its field or a path count of 0.
Airport generateAirport(const std::string& icao, std::size_t taxiPaths);

}  // namespace simhost

#endif  // SIMHOST_AIRPORT_GENERATOR_H
