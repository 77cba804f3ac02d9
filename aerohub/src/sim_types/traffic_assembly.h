#pragma once

#include <filesystem>
#include <string>

#include "sim_types/airport_collector_ai.h"
#include "sim_types/airport_output.h"
#include "utils/result.h"

namespace aerohub {

// The traffic airport file's text: "{}" without an airport record.
std::string buildTrafficJson(const JSONCollectorAI& collection);

// Writes "<icao>.traffic.json" (with the editor copies when asked) beside the generated airport
// files. Returns the path written, or why nothing was.
Result<std::filesystem::path, std::string> assembleAndWriteTraffic(const JSONCollectorAI& collection,
                                                                   const AirportOutput& output);

}  // namespace aerohub
