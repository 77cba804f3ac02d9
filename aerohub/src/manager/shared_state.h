#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <utility>

#include "manager/ai_requests.h"
#include "manager/command_relay.h"
#include "manager/facility_requests.h"

namespace aerohub {

// A value replaced whole by one thread and copied by others.
template <typename T>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T initial) : value_(std::move(initial)) {}

  T get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void set(T v) {
    std::lock_guard lock(mutex_);
    value_ = std::move(v);
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

// What the bridge's threads share, one hand-off each; whatever a single thread uses lives in that
// thread. One instance lives for the whole process; tests make their own. Locks are never nested.
struct BridgeState {
  // Own-aircraft sample: replaced by the collector, read by "GetData".
  Guarded<std::string> ownAircraftMessage{"No Data"};

  // Airport harvests: asked for by clients, sent and announced by the collector.
  FacilityRequests facilityRequests;

  // AI-aircraft requests: queued by clients, taken by the collector while it is connected.
  AiRequestQueue aiRequestQueue;

  // Simulator life, set by the collector; together they end the bridge at the next frame.
  std::atomic<bool> simOpened{false};
  std::atomic<bool> simQuit{false};

  // Raised by "KeyBindReload", consumed by the push-to-talk monitor.
  std::atomic<bool> keyBindingsReloadRequested{false};

  // Generic commands relayed to the command monitor.
  CommandRelay commandRelay;
};

}  // namespace aerohub
