#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "manager/facility_request.h"
#include "manager/shared_state.h"
#include "simconnect/notification.h"
#include "simconnect/sim_connect.h"
#include "ws/client_registry.h"

namespace aerohub {

// The collector: the only thread that talks to the simulator. Returns only when the connection
// cannot be opened.
void RunSimCollector(std::shared_ptr<ClientRegistry> registry, BridgeState& state,
                     std::uint32_t facilityRequestId);

// The collector's work, one pass at a time, so that tests can drive it without its thread.
//
//   SimCollector collector(registry, state, 1);
//   if (!collector.start()) return;                       // warn line logged, nothing else to do
//   for (;;) if (collector.pass() == SimCollector::Pass::Idle) sleep 500 ms;
class SimCollector {
 public:
  enum class Pass {
    Handled,  // a message was taken (or a dispatch error seen): go on at once
    Idle,     // nothing waited
  };

  // Receives what cannot go on (the process-wide handler ends the process; tests record it).
  using FatalHandler = std::function<void(std::string_view where, std::string_view message)>;

  static constexpr std::size_t kAiSlotCount = 250;

  SimCollector(std::shared_ptr<ClientRegistry> registry, BridgeState& state, std::uint32_t facilityRequestId,
               FatalHandler fatal = {});

  // The start steps: the AI slots, then the connection. False (after the warn line) when the
  // connection cannot be opened.
  bool start(std::string_view clientName = "Corvane");

  // Sends what other threads asked for, then takes and handles one message.
  Pass pass();

  // Handles one notification as a pass does.
  void handle(const Notification& notification);

  const FacilityHarvest& facilities() const { return facilities_; }

 private:
  void aiRequestStep();
  void onOpen();
  void onOwnAircraft(const notification::Object& object);
  void onAiData(const notification::Object& object);
  void fatal(std::string_view message);

  std::shared_ptr<ClientRegistry> registry_;
  BridgeState& state_;
  FatalHandler fatal_;
  FacilityHarvest facilities_;
  std::optional<SimConnect> connection_;
  std::int32_t lastCameraState_ = 0;
  bool aiDefinitionRegistered_ = false;
  // Which slots hold a request. The shared slot list keeps the object ids, and 0 is an id like
  // any other (the user's aircraft), so a zero entry alone cannot mean "free".
  std::array<bool, kAiSlotCount> slotTaken_{};
};

}  // namespace aerohub
