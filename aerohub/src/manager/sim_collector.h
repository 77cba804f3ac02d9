#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "manager/ai_requests.h"
#include "manager/client_registry.h"
#include "manager/facility_harvest.h"
#include "manager/shared_state.h"
#include "sim_types/airport_output.h"
#include "simconnect/notification.h"
#include "simconnect/sim_connect.h"

namespace aerohub {

struct CollectorOptions {
  // Where harvested airports are written.
  AirportOutput output;
  // Set: keep trying to open the simulator connection this often, and when the simulator quits,
  // drop what came from it and wait for the next one. Unset: one attempt; a simulator that quits
  // leaves the bridge to end at the next client frame.
  std::optional<std::chrono::seconds> reconnectEvery{};
};

// The collector: the only thread that talks to the simulator. Without `reconnectEvery` it returns
// only when the connection cannot be opened; with it, never.
void runSimCollector(std::shared_ptr<ClientRegistry> registry, BridgeState& state, CollectorOptions options,
                     std::uint32_t facilityRequestId);

// The collector's work, one pass at a time, so that tests can drive it without its thread.
//
//   SimCollector collector(registry, state, 1, {.output = output});
//   if (!collector.start()) return;                       // warn line logged, nothing else to do
//   for (;;) if (collector.pass() == SimCollector::Pass::Idle) sleep 500 ms;
class SimCollector {
 public:
  enum class Pass {
    Handled,  // a message was taken (or a dispatch error seen): go on at once
    Idle,     // nothing waited
    Lost,     // reconnecting only: the simulator quit or crashed, and what came from it has been dropped
  };

  // Receives what cannot go on (the process-wide handler ends the process; tests record it).
  using FatalHandler = std::function<void(std::string_view where, std::string_view message)>;

  SimCollector(std::shared_ptr<ClientRegistry> registry, BridgeState& state, std::uint32_t facilityRequestId,
               CollectorOptions options = {}, FatalHandler fatal = {});

  // Opens the connection. False (after the warn line) when it cannot be opened.
  bool start(std::string_view clientName = "Corvane");
  // Opens the connection without a log line; the error when it cannot be opened.
  Result<void, SimConnectError> connect(std::string_view clientName = "Corvane");

  // Sends what other threads asked for, then takes and handles one message.
  Pass pass();

  // Handles one notification as a pass does.
  void handle(const Notification& notification);

  [[nodiscard]] bool connected() const { return connection_.has_value(); }
  [[nodiscard]] const FacilityHarvest& facilities() const { return facilities_; }
  [[nodiscard]] const AiRequestSlots& aiSlots() const { return slots_; }

 private:
  void aiRequestStep();
  void onOpen();
  void onQuit();
  // The link reports the connection gone (the simulator crashed, or its quit message came before).
  Pass onConnectionGone(const SimConnectError& error);
  // What a quit does: the bridge ends at the next client frame, or, reconnecting, the simulator's
  // state is dropped.
  void simulatorQuit();
  // Forgets the simulator: the connection, requests in flight, the harvest in progress and the
  // last own-aircraft sample.
  void dropSimulator();
  void onOwnAircraft(const notification::Object& object);
  void onAiData(const notification::Object& object);
  void fatal(std::string_view message);

  std::shared_ptr<ClientRegistry> registry_;
  BridgeState& state_;
  CollectorOptions options_;
  FatalHandler fatal_;
  FacilityHarvest facilities_;
  std::optional<SimConnect> connection_;
  bool lost_ = false;
  std::int32_t lastCameraState_ = 0;
  bool aiDefinitionRegistered_ = false;
  AiRequestSlots slots_;
};

}  // namespace aerohub
