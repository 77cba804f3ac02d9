#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace aerohub {

// A value with its own mutex; the lock order between such items is the one the threads agree on
// (registry first, then any one slot).
template <typename T>
struct Guarded {
  Guarded() = default;
  explicit Guarded(T initial) : value(std::move(initial)) {}

  T get() const {
    std::lock_guard lock(mutex);
    return value;
  }
  void set(T v) {
    std::lock_guard lock(mutex);
    value = std::move(v);
  }

  mutable std::mutex mutex;
  T value{};
};

// Everything the bridge's threads share. One instance lives for the whole process; tests make
// their own. Flags are sequentially consistent atomics.
struct BridgeState {
  // Own-aircraft sample, replaced by the collector, read by "GetData".
  Guarded<std::string> ownAircraftMessage{"No Data"};

  // Airport harvest: requests from the client, results from the collector.
  Guarded<std::string> requestedAirportIcao;
  Guarded<std::vector<std::string>> trafficIcaoQueue;
  std::atomic<bool> trafficModeSelected{false};
  std::atomic<bool> facilityRequestPending{false};
  std::atomic<bool> trafficRequestInFlight{false};
  Guarded<std::string> facilityReadyMessage{"No Data"};
  std::atomic<bool> facilityMessageReady{false};

  // AI-aircraft requests; the collector owns the slots.
  Guarded<std::vector<std::uint32_t>> aiRequestQueue;
  std::atomic<bool> aiRequestPending{false};
  Guarded<std::vector<std::uint32_t>> aiRequestSlots;

  // Simulator life, written by the collector.
  std::atomic<bool> simOpened{false};
  std::atomic<bool> simQuit{false};
  // Set while the collector holds a simulator connection and takes AI requests.
  std::atomic<bool> collectorRunning{false};

  // Push-to-talk monitor.
  std::atomic<bool> keyBindingsReloadRequested{false};

  // Generic commands relayed to the command monitor.
  Guarded<std::string> commandSlot{"{}"};
  std::atomic<bool> commandPending{false};
  Guarded<std::string> responseSlot{"{}"};
  std::atomic<bool> responseReady{false};
  std::atomic<std::uint32_t> requestedFrequency{0};
  std::atomic<bool> frequencyRequested{false};

  // Editor copies of generated airports, chosen on the command line.
  std::atomic<bool> airportEditorOutput{false};
  std::atomic<bool> trafficEditorOutput{false};
};

}  // namespace aerohub
