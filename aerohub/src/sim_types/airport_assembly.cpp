/*
 * Turns a collected airport into the text of its generated file and hands it on for writing. The
 * header, gates, runways, procedures and frequencies are written straight from the collection,
 * while the taxi network is first computed from paths, points, gates and names. Everything goes
 * into one JSON writer, so the order of the calls is the order of the keys in the file.
 */
#include "sim_types/airport_assembly.h"

#include <chrono>

#include "config/logger.h"
#include "sim_types/airport_json.h"
#include "sim_types/airport_output.h"
#include "sim_types/taxi_paths.h"
#include "utils/duration_text.h"

namespace aerohub {
namespace {

constexpr const char* kLogModule = "aerohub::sim_types::airport_assembly";

// Expects the writer to be inside an open object and adds one key to it. Both timings count from
// the same start, so the second includes the first.
void writeTaxiNetwork(JsonWriter& w, const JSONCollector& collection, const std::string& icao) {
  const auto started = std::chrono::steady_clock::now();
  PathCalculator calculator;
  // Gates are passed as well as points because a path may end at a parking spot. Paths with an
  // unknown end are counted, not fatal: the rest of the network is still built.
  const std::size_t skipped = addTaxiPaths(calculator, collection.taxi_paths, collection.taxi_points,
                                           collection.gates, collection.taxi_names);
  if (skipped > 0) {
    AH_WARN("Skipped {} taxi paths of airport {} that name a taxi point or parking spot that does not exist",
            skipped, icao);
  }
  AH_INFO("Time to create points from paths: {} for airport: {}\n",
          durationText(std::chrono::steady_clock::now() - started), icao);
  // The network is built only after all paths have been added, and before its points are written.
  calculator.buildNetwork();
  w.key("rawTaxiPoints");
  calculator.writePoints(w);
  AH_INFO("Total time to create airport paths: {} for airport: {}\n",
          durationText(std::chrono::steady_clock::now() - started), icao);
}

}  // namespace

std::string buildAirportJson(const JSONCollector& collection) {
  if (!collection.airport) return "{}";
  const FacilityData& airport = *collection.airport;
  JsonWriter w;
  w.beginObject();
  writeAirportHeader(w, airport);
  w.key("gates").beginArray();
  for (const GateData& gate : collection.gates) writeGate(w, gate);
  w.endArray();
  w.key("runways").beginArray();
  // Start positions are a flat list for the whole airport, so each runway is given all of them.
  for (const RunwayData& runway : collection.runways) writeRunwayEnds(w, runway, collection.starts);
  w.endArray();
  writeProcedures(w, collection.approaches, collection.sids, collection.stars);
  writeComms(w, collection.frequencies);
  writeTaxiNetwork(w, collection, airport.icao);
  w.endObject();
  return w.take();
}

Result<std::filesystem::path, std::string> assembleAndWriteAirport(const JSONCollector& collection,
                                                                   const AirportOutput& output) {
  static constexpr OutputNames kNames{"../Editor/StreamingAirports/DebugAirports/", "_raw.json",
                                      "../Editor/StreamingAirports/GeneratedAirports/", ".json"};
  // Both texts are passed as callables, leaving it to the writing step when to build them. They
  // refer to the collection by reference, so it has to outlive this call.
  return writeAssembly(
      collection.airport ? std::optional(collection.airport->icao) : std::nullopt, output.generatedAirports,
      output.airportEditorOutput, kNames, [&] { return writeCollectorJson(collection); },
      [&] { return buildAirportJson(collection); });
}

}  // namespace aerohub
