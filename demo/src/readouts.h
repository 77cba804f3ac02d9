#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "airport_model.h"

namespace demo {

// A few readable lines about the user's aircraft from an "OwnselfData" payload; `atcId` comes from
// the simulator directly, since the bridge's sample carries only the type and model.
std::vector<std::string> ownAircraftLines(const nlohmann::json& payload, std::string_view atcId);

// The same in one line: position, altitude, heading, speeds, on the ground or not.
std::string ownAircraftLine(const nlohmann::json& payload);

// Lines about an AI aircraft from a whole "AiCraftData" message.
std::vector<std::string> aiAircraftLines(const nlohmann::json& message);

// The summary of a generated airport file, one fact per line.
std::vector<std::string> airportSummaryLines(const Airport& airport);

// "42.61000 N  88.42500 W"
std::string formatPosition(double latitude, double longitude);

}  // namespace demo
