#pragma once

// Airport harvests on the collector thread: the two facility definitions, the request step of each
// collector pass, and the intake of the reply up to its end of data.
//
//   FacilityHarvest harvest(requests, output, facilityRequestId);
//   harvest.connectionOpened();        // each new connection registers the definitions again
//   harvest.requestStep(connection);   // once per pass, before the pass takes a message
//   harvest.onRecord(dataObject);      // every facility record
//   harvest.onDataEnd();               // the end of a reply: files, traffic queue, "FacilitiesDataReady"
//   harvest.abandon();                 // the simulator went away mid-reply: nothing is written
//
// The harvest owns the file work of a reply: it assembles the collection and writes it to `output`.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "manager/facility_requests.h"
#include "sim_types/airport_collector.h"
#include "sim_types/airport_output.h"
#include "simconnect/notification.h"
#include "simconnect/sim_connect.h"
#include "utils/result.h"

namespace aerohub {

inline constexpr std::uint32_t kFullAirportDefinitionId = 444;
inline constexpr std::uint32_t kTrafficDefinitionId = 333;

// The field paths of the two definitions, in registration order (309 and 246 calls).
const std::vector<std::string>& fullAirportFields();
const std::vector<std::string>& trafficFields();

// The identifier after `id`: identifiers run 0 ... 4294967294.
std::uint32_t nextFacilityRequestId(std::uint32_t id);

class FacilityHarvest {
 public:
  // How the latest reply went, for the log and the benchmark.
  struct ReplyTimes {
    std::size_t records = 0;
    std::chrono::nanoseconds streaming{0};   // request sent (or first record) to end of data
    std::chrono::nanoseconds assembling{0};  // the file work of the end of data
  };

  FacilityHarvest(FacilityRequests& requests, AirportOutput output, std::uint32_t facilityRequestId)
      : requests_(requests), output_(std::move(output)), requestId_(facilityRequestId) {}

  void connectionOpened();
  // Sends the pending request, if any. Failures are logged and drop the request; a client's ICAO
  // never stops the bridge.
  void requestStep(SimConnect& connection);
  void onRecord(const notification::DataObject& record);
  void onDataEnd();
  // Drops a reply in progress and the traffic request in flight.
  void abandon();

  [[nodiscard]] std::uint32_t requestId() const { return requestId_; }
  [[nodiscard]] bool trafficRequestInFlight() const { return trafficRequestInFlight_; }
  [[nodiscard]] const AirportCollector& collector() const { return collector_; }
  [[nodiscard]] const std::optional<ReplyTimes>& lastReply() const { return lastReply_; }

 private:
  bool registerDefinition(SimConnect& connection, std::uint32_t definitionId,
                          const std::vector<std::string>& fields);
  // Registers the definition when it is needed, then asks for the airport; false when either failed.
  bool request(SimConnect& connection, std::uint32_t definitionId, bool& definitionNeeded,
               const std::vector<std::string>& fields, const std::string& icao);
  // The airport assembly, or in traffic mode the reduced collection's traffic assembly.
  [[nodiscard]] Result<std::filesystem::path, std::string> writeFiles(JSONCollector collection,
                                                                      bool trafficMode) const;

  FacilityRequests& requests_;
  const AirportOutput output_;
  std::uint32_t requestId_;
  // A traffic request has been sent and its end of data has not arrived.
  bool trafficRequestInFlight_ = false;
  bool fullDefinitionNeeded_ = true;
  bool trafficDefinitionNeeded_ = true;
  AirportCollector collector_;
  std::size_t records_ = 0;
  std::optional<std::chrono::steady_clock::time_point> replyStart_;
  std::optional<ReplyTimes> lastReply_;
};

}  // namespace aerohub
