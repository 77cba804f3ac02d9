/*
 * Builds two ordered lists of field paths, registers them with the simulator when needed, and
 * turns each reply into a file. A request step takes at most one pending request, registers its
 * definition if the connection lacks it, and asks for the airport. Records then pile up in the
 * collector until the end of data, which writes the file, lets the next traffic ICAO go out and
 * announces the result. The in-flight flag, record count and start time span these calls without a
 * lock, so all of them must come from one thread.
 */
#include "manager/facility_request.h"

#include <initializer_list>
#include <string_view>
#include <utility>

#include "config/logger.h"
#include "sim_types/airport_assembly.h"
#include "sim_types/airport_collector_ai.h"
#include "sim_types/traffic_assembly.h"
#include "utils/airport_output.h"

namespace aerohub {
namespace {
constexpr const char* kLogModule = "aerohub::manager::facility_request";

using Fields = std::vector<std::string>;

// Appends in the order given. The lists are registered front to back, so the order of these calls
// is the order of the definition.
void add(Fields& f, std::initializer_list<std::string_view> paths) {
  for (auto p : paths) f.emplace_back(p);
}

// Every block opened needs a matching close with the same name, and whatever is added in between
// becomes nested in it.
void open(Fields& f, std::string_view block) {
  f.push_back("OPEN " + std::string(block));
}

void close(Fields& f, std::string_view block) {
  f.push_back("CLOSE " + std::string(block));
}

// A leg block: 18 definition entries.
void leg(Fields& f, std::string_view block) {
  // One OPEN, 16 fields and one CLOSE make the 18; the totals of the enclosing blocks build on
  // this number.
  open(f, block);
  add(f, {"TYPE", "FIX_ICAO", "FIX_REGION", "FIX_TYPE", "APPROACH_ALT_DESC", "ALTITUDE1", "ALTITUDE2",
          "SPEED_LIMIT", "FIX_LATITUDE", "FIX_LONGITUDE", "COURSE", "THETA", "IS_IAF", "IS_IF", "IS_FAF",
          "IS_MAP"});
  close(f, block);
}

// An arrival or departure block: 69 entries.
void procedure(Fields& f, std::string_view block) {
  // The sum is 1 + 4 + 18 for the head and common legs, 22 for the enroute transition, 23 for the
  // runway transition and 1 to close: 69.
  open(f, block);
  add(f, {"NAME", "N_ENROUTE_TRANSITIONS", "N_RUNWAY_TRANSITIONS", "N_APPROACH_LEGS"});
  leg(f, "APPROACH_LEG");
  open(f, "ENROUTE_TRANSITION");
  add(f, {"NAME", "N_APPROACH_LEGS"});
  leg(f, "APPROACH_LEG");
  close(f, "ENROUTE_TRANSITION");
  open(f, "RUNWAY_TRANSITION");
  add(f, {"RUNWAY_NUMBER", "RUNWAY_DESIGNATOR", "N_APPROACH_LEGS"});
  leg(f, "APPROACH_LEG");
  close(f, "RUNWAY_TRANSITION");
  close(f, block);
}

// The approach block: 68 entries.
void approach(Fields& f) {
  open(f, "APPROACH");
  add(f, {"TYPE", "SUFFIX", "RUNWAY_NUMBER", "RUNWAY_DESIGNATOR", "N_TRANSITIONS", "N_FINAL_APPROACH_LEGS",
          "N_MISSED_APPROACH_LEGS"});
  open(f, "APPROACH_TRANSITION");
  add(f, {"NAME", "TYPE", "N_APPROACH_LEGS"});
  leg(f, "APPROACH_LEG");
  close(f, "APPROACH_TRANSITION");
  leg(f, "FINAL_APPROACH_LEG");
  leg(f, "MISSED_APPROACH_LEG");
  close(f, "APPROACH");
}

// The airport header: 12 entries; the airport block stays open.
void header(Fields& f) {
  open(f, "AIRPORT");
  add(f, {"LATITUDE", "LONGITUDE", "ALTITUDE", "N_RUNWAYS", "N_STARTS", "N_TAXI_POINTS", "N_TAXI_PATHS",
          "NAME64", "ICAO", "REGION", "MAGVAR"});
}

// The runway header: 14 entries; the runway block stays open.
void runwayHead(Fields& f) {
  open(f, "RUNWAY");
  add(f, {"LATITUDE", "LONGITUDE", "ALTITUDE", "HEADING", "LENGTH", "WIDTH", "PATTERN_ALTITUDE", "SURFACE",
          "PRIMARY_NUMBER", "PRIMARY_DESIGNATOR", "SECONDARY_NUMBER", "SECONDARY_DESIGNATOR",
          "PRIMARY_ILS_ICAO"});
}

// A pavement block: 5 entries.
void pavement(Fields& f, std::string_view block) {
  open(f, block);
  add(f, {"LENGTH", "WIDTH", "ENABLE"});
  close(f, block);
}

// A frequency block: 5 entries.
void frequency(Fields& f) {
  open(f, "FREQUENCY");
  add(f, {"TYPE", "FREQUENCY", "NAME"});
  close(f, "FREQUENCY");
}

// A start block: 7 entries.
void start(Fields& f) {
  open(f, "START");
  add(f, {"LATITUDE", "LONGITUDE", "ALTITUDE", "NUMBER", "DESIGNATOR"});
  close(f, "START");
}

// What both definitions end with: approaches, arrivals, departures.
void procedures(Fields& f) {
  // Closes the airport block that header() opened, so this must come last in a definition. It adds
  // 68 + 69 + 69 + 1 = 207 entries.
  approach(f);
  procedure(f, "ARRIVAL");
  procedure(f, "DEPARTURE");
  close(f, "AIRPORT");
}

// Header 12, runway 14 + 6 * 5 + 1 = 45, parking 15, taxi name 3, taxi path 9, frequency 5, taxi
// point 6, start 7 and procedures 207 add up to 309 entries.
Fields buildFullAirport() {
  Fields f;
  header(f);
  runwayHead(f);
  for (auto block : {"PRIMARY_BLASTPAD", "SECONDARY_BLASTPAD", "PRIMARY_THRESHOLD", "SECONDARY_THRESHOLD",
                     "PRIMARY_OVERRUN", "SECONDARY_OVERRUN"}) {
    pavement(f, block);
  }
  close(f, "RUNWAY");
  open(f, "TAXI_PARKING");
  add(f, {"TYPE", "NAME", "SUFFIX", "NUMBER", "ORIENTATION", "HEADING", "RADIUS", "BIAS_X", "BIAS_Z",
          "N_AIRLINES"});
  open(f, "AIRLINE");
  add(f, {"NAME"});
  close(f, "AIRLINE");
  close(f, "TAXI_PARKING");
  open(f, "TAXI_NAME");
  add(f, {"NAME"});
  close(f, "TAXI_NAME");
  open(f, "TAXI_PATH");
  add(f, {"TYPE", "RUNWAY_NUMBER", "RUNWAY_DESIGNATOR", "START", "END", "NAME_INDEX", "WIDTH"});
  close(f, "TAXI_PATH");
  frequency(f);
  open(f, "TAXI_POINT");
  add(f, {"TYPE", "ORIENTATION", "BIAS_X", "BIAS_Z"});
  close(f, "TAXI_POINT");
  start(f);
  procedures(f);
  return f;
}

// Leaves out pavements, parking and taxi blocks: 12 + 14 + 1 + 5 + 7 + 207 = 246 entries. The
// runway is closed right after its head, because runwayHead() leaves it open.
Fields buildTraffic() {
  Fields f;
  header(f);
  runwayHead(f);
  close(f, "RUNWAY");
  frequency(f);
  start(f);
  procedures(f);
  return f;
}

}  // namespace

const std::vector<std::string>& fullAirportFields() {
  // Built on the first call and kept for the life of the process, so callers may hold the
  // reference.
  static const Fields fields = buildFullAirport();
  return fields;
}

const std::vector<std::string>& trafficFields() {
  static const Fields fields = buildTraffic();
  return fields;
}

std::uint32_t nextFacilityRequestId(std::uint32_t id) {
  const std::uint32_t next = id + 1;
  // After 4294967294 comes 0, since 4294967295 is skipped; passing 4294967295 itself also gives 0,
  // through unsigned wraparound.
  return next == 4294967295U ? 0 : next;
}

void FacilityHarvest::connectionOpened() {
  fullDefinitionNeeded_ = true;
  trafficDefinitionNeeded_ = true;
}

bool FacilityHarvest::registerDefinition(SimConnect& connection, std::uint32_t definitionId,
                                         const Fields& fields) {
  for (const auto& path : fields) {
    auto added = connection.addFacilityField(definitionId, path);
    if (!added) {
      AH_WARN("Unable to register facility definition {} at field \"{}\": {}", definitionId, path,
              added.error().toString());
      return false;
    }
  }
  return true;
}

bool FacilityHarvest::request(SimConnect& connection, std::uint32_t definitionId, bool& definitionNeeded,
                              const Fields& fields, const std::string& icao) {
  // The flag is a reference to the caller's member, so a successful registration is remembered
  // until connectionOpened() sets it again.
  if (definitionNeeded) definitionNeeded = !registerDefinition(connection, definitionId, fields);
  if (definitionNeeded) return false;
  auto requested = connection.requestFacilityData(definitionId, requestId_, icao);
  if (!requested) {
    AH_WARN("Unable to request airport {} with definition {}: {}", quotedForLog(icao), definitionId,
            requested.error().toString());
    return false;
  }
  // Keeps an earlier start: a request sent while a reply is still being timed must not shorten
  // that reply's measured time.
  if (!replyStart_) replyStart_ = std::chrono::steady_clock::now();
  return true;
}

void FacilityHarvest::requestStep(SimConnect& connection) {
  // The in-flight flag keeps a second traffic ICAO in the queue until the current traffic reply
  // has ended.
  const auto next = requests_.take(trafficRequestInFlight_);
  if (!next) return;
  if (!next->traffic) {
    request(connection, kFullAirportDefinitionId, fullDefinitionNeeded_, fullAirportFields(), next->icao);
  } else if (request(connection, kTrafficDefinitionId, trafficDefinitionNeeded_, trafficFields(),
                     next->icao)) {
    trafficRequestInFlight_ = true;
  } else {
    // The ICAOs queued behind one that could not be requested still go out.
    requests_.resumeTrafficQueue();
  }
  // Reached whether or not the request was sent, so an id is used for one attempt only. A pass
  // with nothing pending returns earlier and keeps the id.
  requestId_ = nextFacilityRequestId(requestId_);
}

void FacilityHarvest::onRecord(const notification::DataObject& record) {
  // Covers a record that arrives with no start noted; timing then runs from this first record.
  if (!replyStart_) replyStart_ = std::chrono::steady_clock::now();
  ++records_;
  collector_.intake(record.kind, record.data);
}

void FacilityHarvest::onDataEnd() {
  const auto ended = std::chrono::steady_clock::now();
  const bool traffic = requests_.trafficModeSelected();
  auto written = writeFiles(collector_.takeCollection(), traffic);
  const auto assembled = std::chrono::steady_clock::now();
  if (written) AH_DEBUG("Facility reply of {} records written to {}", records_, written.value().string());
  // Both steps are needed. With the flag still set, take() would pass over the queue; without the
  // resume, nothing would mark the next ICAO as pending.
  if (traffic) {
    trafficRequestInFlight_ = false;
    requests_.resumeTrafficQueue();
  }
  // A file that could not be written is not announced: the client would read an older file, or none,
  // as this airport. The failure is in the log.
  if (written) requests_.announceReady("FacilitiesDataReady");
  // With a start at 10 s, the end of data at 14 s and the file done at 15 s, this stores 4 s and 1
  // s. A reply without a start counts as zero streaming time.
  lastReply_ = ReplyTimes{records_, ended - replyStart_.value_or(ended), assembled - ended};
  records_ = 0;
  replyStart_.reset();
}

void FacilityHarvest::abandon() {
  if (records_ > 0) AH_WARN("Facility reply abandoned after {} records: the simulator has gone", records_);
  // A fresh collector discards the partial records, so they cannot mix into the next airport.
  // ICAOs still queued in requests_ are left alone, as is lastReply_.
  collector_ = AirportCollector{};
  records_ = 0;
  replyStart_.reset();
  trafficRequestInFlight_ = false;
}

Result<std::filesystem::path, std::string> FacilityHarvest::writeFiles(JSONCollector collection,
                                                                       bool trafficMode) const {
  // Only traffic output is reduced first; the full airport is assembled from the collection as it
  // stands.
  if (trafficMode) return assembleAndWriteTraffic(reduceCollection(std::move(collection)), output_);
  return assembleAndWriteAirport(collection, output_);
}

}  // namespace aerohub
