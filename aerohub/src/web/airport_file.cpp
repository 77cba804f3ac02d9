#include "web/airport_file.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "sim_types/airport_output.h"
#include "utils/json_writer.h"

namespace aerohub::web {

std::optional<std::string> readGeneratedAirport(const std::filesystem::path& folder, std::string_view icao) {
  // The code comes from a client and becomes part of a file name.
  if (folder.empty() || !isPlainAirportCode(icao)) return std::nullopt;
  std::ifstream in(folder / (std::string(icao) + ".json"), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  std::string file = std::move(text).str();
  // The text goes into the reply as it is, so it must be one JSON value.
  if (!nlohmann::json::accept(file)) return std::nullopt;
  return file;
}

std::string airportFileMessage(std::string_view icao, const std::optional<std::string>& file) {
  JsonWriter out;
  out.beginObject().field("response", "AirportFile").field("icao", icao).key("payload");
  if (file) {
    out.raw(*file);
  } else {
    out.null();
  }
  out.endObject();
  return out.take();
}

}  // namespace aerohub::web
