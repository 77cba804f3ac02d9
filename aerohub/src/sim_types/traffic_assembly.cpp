#include "sim_types/traffic_assembly.h"

#include "sim_types/airport_json.h"
#include "sim_types/airport_output.h"

namespace aerohub {
std::string buildTrafficJson(const JSONCollectorAI& collection) {
  if (!collection.airport) return "{}";
  JsonWriter w;
  w.beginObject();
  writeAirportHeader(w, *collection.airport);
  w.key("runways").beginArray();
  // Each runway gets the whole list of starts, since a start is not stored with its runway.
  for (const RunwayData& runway : collection.runways) writeRunwayEnds(w, runway, collection.starts);
  w.endArray();
  writeProcedures(w, collection.approaches, collection.sids, collection.stars);
  writeComms(w, collection.frequencies);
  w.endObject();
  return w.take();
}

Result<std::filesystem::path, std::string> assembleAndWriteTraffic(const JSONCollectorAI& collection,
                                                                   const AirportOutput& output) {
  static constexpr OutputNames kNames{
      "../Editor/StreamingAirports/DebugTrafficAirports/", ".traffic_raw.json",
      "../Editor/StreamingAirports/GeneratedTrafficAirports/", ".traffic.json"};
  // Both texts are passed as callbacks, so the raw one is built only when an editor copy is
  // wanted.
  return writeAssembly(
      collection.airport ? std::optional(collection.airport->icao) : std::nullopt, output.generatedAirports,
      output.trafficEditorOutput, kNames, [&] { return writeTrafficCollectorJson(collection); },
      [&] { return buildTrafficJson(collection); });
}

}  // namespace aerohub
