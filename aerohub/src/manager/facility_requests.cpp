/*
 * Holds client requests and the collector's announcement as two separate hand-offs, each under its
 * own mutex, so neither blocks the other. One pending flag serves both kinds of request: asking
 * raises it, take() lowers it, and resumeTrafficQueue() raises it again while ICAOs remain, which
 * drains the queue step by step.
 */
#include "manager/facility_requests.h"

#include <utility>

namespace aerohub {

void FacilityRequests::requestAirport(std::string icao) {
  std::lock_guard lock(mutex_);
  requestedAirportIcao_ = std::move(icao);
  trafficModeSelected_ = false;
  requestPending_ = true;
}

void FacilityRequests::requestTraffic(std::string icao) {
  std::lock_guard lock(mutex_);
  trafficIcaoQueue_.push_back(std::move(icao));
  trafficModeSelected_ = true;
  requestPending_ = true;
}

std::optional<FacilityRequest> FacilityRequests::take(bool trafficInFlight) {
  std::lock_guard lock(mutex_);
  if (!requestPending_) return std::nullopt;
  requestPending_ = false;
  // With A and then B queued, the first take gives B, and A follows after a resume. While traffic
  // is in flight the queue stays untouched and the stored airport is returned.
  if (trafficIcaoQueue_.empty() || trafficInFlight) return FacilityRequest{false, requestedAirportIcao_};
  FacilityRequest request{true, std::move(trafficIcaoQueue_.back())};
  trafficIcaoQueue_.pop_back();
  return request;
}

void FacilityRequests::resumeTrafficQueue() {
  std::lock_guard lock(mutex_);
  if (!trafficIcaoQueue_.empty()) requestPending_ = true;
}

bool FacilityRequests::trafficModeSelected() const {
  std::lock_guard lock(mutex_);
  return trafficModeSelected_;
}

void FacilityRequests::announceReady(std::string message) {
  std::lock_guard lock(readyMutex_);
  facilityReadyMessage_ = std::move(message);
  facilityMessageReady_ = true;
}

std::optional<std::string> FacilityRequests::takeReadyMessage() {
  std::lock_guard lock(readyMutex_);
  // Lowering the flag delivers each announcement once; a newer one replaces a message not yet
  // fetched.
  if (!std::exchange(facilityMessageReady_, false)) return std::nullopt;
  return facilityReadyMessage_;
}

std::string FacilityRequests::requestedAirportIcao() const {
  std::lock_guard lock(mutex_);
  return requestedAirportIcao_;
}

std::vector<std::string> FacilityRequests::trafficIcaoQueue() const {
  std::lock_guard lock(mutex_);
  return trafficIcaoQueue_;
}

bool FacilityRequests::requestPending() const {
  std::lock_guard lock(mutex_);
  return requestPending_;
}

}  // namespace aerohub
