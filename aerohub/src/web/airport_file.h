#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace aerohub::web {

// The generated airport file of `icao` in `folder`, or nothing when the code is not a plain airport
// code, there is no such file or it does not hold JSON.
std::optional<std::string> readGeneratedAirport(const std::filesystem::path& folder, std::string_view icao);

// The reply to "GetAirportFile:<icao>": {"response":"AirportFile","icao":...,"payload":...} with the
// file's JSON as the payload, or null.
std::string airportFileMessage(std::string_view icao, const std::optional<std::string>& file);

}  // namespace aerohub::web
