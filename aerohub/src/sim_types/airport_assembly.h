#pragma once

#include <filesystem>
#include <string>

#include "sim_types/airport_collector.h"
#include "sim_types/airport_output.h"
#include "utils/result.h"

namespace aerohub {

// The generated airport file's text: "{}" without an airport record. Builds the taxi network and
// logs its two timing lines.
std::string buildAirportJson(const JSONCollector& collection);

// Assembles the generated airport file and writes it (with the editor copies when asked) into the
// output's "GeneratedAirports" folder. Returns the path written, or why nothing was: an airport
// identifier that is not a plain code, or a folder or file that could not be made.
Result<std::filesystem::path, std::string> assembleAndWriteAirport(const JSONCollector& collection,
                                                                   const AirportOutput& output);

}  // namespace aerohub
