#pragma once

// Airport harvests asked for by clients and announced back to them: the hand-off between the
// WebSocket layer and the collector's facility request step.
//
//   WebSocket task                               collector thread
//   requests.requestAirport(icao);               if (auto r = requests.take(trafficInFlight)) send r;
//   requests.requestTraffic(icao);               ... end of data:
//   if (auto m = requests.takeReadyMessage())    requests.trafficModeSelected() picks the file;
//     reply(*m);                                 requests.resumeTrafficQueue(); (traffic replies)
//                                                requests.announceReady("FacilitiesDataReady");

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace aerohub {

struct FacilityRequest {
  bool traffic = false;
  std::string icao;
};

class FacilityRequests {
 public:
  // "LoadFacilitiesData:": the airport the next full-airport request asks for.
  void requestAirport(std::string icao);
  // "LoadTrafficFacilitiesData:": queued; traffic requests go out one at a time.
  void requestTraffic(std::string icao);

  // The request to send on this pass, if one is pending: the traffic ICAO queued last, unless the
  // queue is empty or a traffic request is still in flight; then the stored airport.
  std::optional<FacilityRequest> take(bool trafficInFlight);
  // After a traffic reply (or a traffic request that could not be sent): the next queued ICAO, if
  // any, goes out on a later pass.
  void resumeTrafficQueue();
  // Whether the latest command was a traffic command; it decides which file a reply becomes.
  bool trafficModeSelected() const;

  // The collector's announcement, delivered once to the first "GetFacilitiesData".
  void announceReady(std::string message);
  std::optional<std::string> takeReadyMessage();

  // For tests and the log: what is stored.
  std::string requestedAirportIcao() const;
  std::vector<std::string> trafficIcaoQueue() const;
  bool requestPending() const;

 private:
  mutable std::mutex mutex_;
  std::string requestedAirportIcao_;
  std::vector<std::string> trafficIcaoQueue_;
  bool trafficModeSelected_ = false;
  bool requestPending_ = false;

  mutable std::mutex readyMutex_;
  std::string facilityReadyMessage_ = "No Data";
  bool facilityMessageReady_ = false;
};

}  // namespace aerohub
