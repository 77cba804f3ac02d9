/*
 * Rebuilds a generated airport file from a saved collection. Both public functions go through the
 * replay template, which vets the identifier, reads the dump, parses it and assembles the result;
 * they differ only in folder, file suffix, and the reader and assembler they pass in. Failures up
 * to parsing are logged here as warnings, while an assembly failure is handed on without a second
 * log line.
 */
#include "sim_types/airport_replay.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/logger.h"
#include "sim_types/airport_assembly.h"
#include "sim_types/airport_collector.h"
#include "sim_types/airport_collector_ai.h"
#include "sim_types/airport_output.h"
#include "sim_types/traffic_assembly.h"

namespace aerohub {
namespace {

constexpr const char* kLogModule = "aerohub::sim_types::airport_replay";

// A dump is a few megabytes for the largest airports; anything far beyond is not one.
constexpr std::uintmax_t kMaxDumpBytes = 256ULL << 20;

// The bare string becomes the failure value, as the success type is void.
Result<void, std::string> refuse(std::string message) {
  AH_WARN("{}", message);
  return message;
}

Result<layout::OwnedText, std::string> readDump(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return outcome::failure("cannot read " + path.string() + ": " + ec.message());
  // The size is checked before anything is loaded. The limit is 268,435,456 bytes, and a file of
  // exactly that size still passes.
  if (size > kMaxDumpBytes) {
    return outcome::failure(path.string() + " is too large to be a collection (" + std::to_string(size) +
                            " bytes)");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return outcome::failure("cannot open " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return outcome::failure("cannot read " + path.string());
  // The wrapper gives the text a type of its own, distinct from the std::string used for errors.
  return layout::OwnedText{std::move(text).str()};
}

template <class Read, class Assemble>
Result<void, std::string> replay(const std::string& icao, const std::string& folder,
                                 const std::string& suffix, Read&& read, Assemble&& assemble) {
  // Must come before the path is built, because the identifier is pasted into it unchanged.
  if (!isPlainAirportCode(icao)) {
    return refuse("Refused to replay the dump of airport " + quotedForLog(icao) +
                  ": an airport identifier must be 1 to 16 letters, digits, '_' or '-'");
  }
  // "KSEA" in an airport replay gives "../Editor/StreamingAirports/DebugAirports/KSEA_raw.json".
  const std::filesystem::path path = folder + icao + suffix;
  try {
    auto text = readDump(path);
    if (!text) return refuse("Unable to replay airport " + icao + ": " + text.error());
    auto collection = read(text.value().text);
    if (!collection)
      return refuse("Unable to replay airport " + icao + " from " + path.string() + ": " +
                    collection.error());
    auto written = assemble(collection.value());
    if (!written) return outcome::failure(written.error());
    return outcome::success();
  } catch (const std::exception& e) {
    return refuse("Unable to replay airport " + icao + ": " + e.what());
  }
}

}  // namespace

Result<void, std::string> replayAirportDump(const std::string& icao, const AirportOutput& output) {
  // Capturing `output` by reference is enough, since replay calls the lambda before it returns.
  return replay(
      icao, "../Editor/StreamingAirports/DebugAirports/", "_raw.json",
      [](const std::string& text) { return readCollectorJson(text); },
      [&](const JSONCollector& c) { return assembleAndWriteAirport(c, output); });
}

Result<void, std::string> replayTrafficDump(const std::string& icao, const AirportOutput& output) {
  return replay(
      icao, "../Editor/StreamingAirports/DebugTrafficAirports/", ".traffic_raw.json",
      [](const std::string& text) { return readTrafficCollectorJson(text); },
      [&](const JSONCollectorAI& c) { return assembleAndWriteTraffic(c, output); });
}

}  // namespace aerohub
