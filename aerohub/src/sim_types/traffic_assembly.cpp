#include "sim_types/traffic_assembly.h"

#include "config/logger.h"
#include "sim_types/airport_json.h"
#include "utils/airport_output.h"

namespace aerohub {
namespace {

constexpr const char* kLogModule = "aerohub::sim_types::traffic_assembly";

}  // namespace

std::string buildTrafficJson(const JSONCollectorAI& collection) {
  if (!collection.airport) return "{}";
  JsonWriter w;
  w.beginObject();
  writeAirportHeader(w, *collection.airport);
  w.key("runways").beginArray();
  for (const RunwayData& runway : collection.runways) writeRunwayEnds(w, runway, collection.starts);
  w.endArray();
  writeProcedures(w, collection.approaches, collection.sids, collection.stars);
  writeComms(w, collection.frequencies);
  w.endObject();
  return w.take();
}

Result<std::filesystem::path, std::string> assembleAndWriteTraffic(const JSONCollectorAI& collection,
                                                                   bool editorOutput) {
  AirportFiles files;
  std::string stem = "Unknown";
  if (collection.airport) {
    stem = collection.airport->icao;
    if (!isPlainAirportCode(stem)) {
      const std::string message = "Refused to write the traffic files of airport " + quotedForLog(stem) +
                                  ": an airport identifier must be 1 to 16 letters, digits, '_' or '-'";
      AH_WARN("{}", message);
      return outcome::failure(message);
    }
    if (editorOutput) {
      files.rawEditorPath = "../Editor/StreamingAirports/DebugTrafficAirports/" + stem + ".traffic_raw.json";
      files.rawText = writeTrafficCollectorJson(collection);
    }
  }
  files.text = buildTrafficJson(collection);
  if (editorOutput) {
    files.editorCopyPath = "../Editor/StreamingAirports/GeneratedTrafficAirports/" + stem + ".traffic.json";
  }
  files.fileName = stem + ".traffic.json";
  return writeAirportFiles(files);
}

}  // namespace aerohub
