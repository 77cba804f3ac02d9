#pragma once

#include <string>

#include "sim_types/airport_output.h"
#include "utils/result.h"

namespace aerohub {

// Replays a collection the editor saved: reads "../Editor/StreamingAirports/DebugAirports/" + icao +
// "_raw.json" (relative to the working directory), assembles it and writes the generated airport
// file. The identifier comes from a client, so only a plain airport code is accepted. Any failure
// (refused identifier, missing or malformed dump, unwritable output) comes back as a text, already
// logged; nothing is thrown.
Result<void, std::string> replayAirportDump(const std::string& icao, const AirportOutput& output);

// The same for a traffic collection: "../Editor/StreamingAirports/DebugTrafficAirports/" + icao +
// ".traffic_raw.json", written as the traffic airport file.
Result<void, std::string> replayTrafficDump(const std::string& icao, const AirportOutput& output);

}  // namespace aerohub
