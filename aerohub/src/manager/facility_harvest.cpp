#include "manager/facility_harvest.h"

#include <tuple>
#include <utility>

#include "config/logger.h"
#include "sim_types/airport_assembly.h"
#include "sim_types/airport_collector_ai.h"
#include "sim_types/airport_output.h"
#include "sim_types/facility_definition.h"
#include "sim_types/traffic_assembly.h"

namespace aerohub {
namespace {
// A log target others filter on: fixed, whatever the file is called.
constexpr const char* kLogModule = "aerohub::manager::facility_request";

using Fields = std::vector<std::string>;

// The airport block: the header's fields, then the collection's lists.
struct AirportBlock {
  static constexpr auto kFields = std::tuple_cat(Layout<FacilityData>::kFields, JSONCollectorLists::kFields);
  static constexpr auto kStream = JSONCollectorLists::kStream;
};

Fields definitionPaths(FacilityDefinitionKind kind) {
  Fields paths;
  layout::appendBlock<AirportBlock>(paths, "AIRPORT", kind);
  return paths;
}

}  // namespace

const std::vector<std::string>& fullAirportFields() {
  static const Fields fields = definitionPaths(FacilityDefinitionKind::FullAirport);
  return fields;
}

const std::vector<std::string>& trafficFields() {
  static const Fields fields = definitionPaths(FacilityDefinitionKind::Traffic);
  return fields;
}

std::uint32_t nextFacilityRequestId(std::uint32_t id) {
  const std::uint32_t next = id + 1;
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
  if (definitionNeeded) definitionNeeded = !registerDefinition(connection, definitionId, fields);
  if (definitionNeeded) return false;
  auto requested = connection.requestFacilityData(definitionId, requestId_, icao);
  if (!requested) {
    AH_WARN("Unable to request airport {} with definition {}: {}", quotedForLog(icao), definitionId,
            requested.error().toString());
    return false;
  }
  if (!replyStart_) replyStart_ = std::chrono::steady_clock::now();
  return true;
}

void FacilityHarvest::requestStep(SimConnect& connection) {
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
  requestId_ = nextFacilityRequestId(requestId_);
}

void FacilityHarvest::onRecord(const notification::DataObject& record) {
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
  if (traffic) {
    trafficRequestInFlight_ = false;
    requests_.resumeTrafficQueue();
  }
  // A file that could not be written is not announced: the client would read an older file, or none,
  // as this airport. The failure is in the log.
  if (written) requests_.announceReady("FacilitiesDataReady");
  lastReply_ = ReplyTimes{records_, ended - replyStart_.value_or(ended), assembled - ended};
  records_ = 0;
  replyStart_.reset();
}

void FacilityHarvest::abandon() {
  if (records_ > 0) AH_WARN("Facility reply abandoned after {} records: the simulator has gone", records_);
  collector_ = AirportCollector{};
  records_ = 0;
  replyStart_.reset();
  trafficRequestInFlight_ = false;
}

Result<std::filesystem::path, std::string> FacilityHarvest::writeFiles(JSONCollector collection,
                                                                       bool trafficMode) const {
  if (trafficMode) return assembleAndWriteTraffic(reduceCollection(std::move(collection)), output_);
  return assembleAndWriteAirport(collection, output_);
}

}  // namespace aerohub
