#include "manager/sim_collector.h"

#include <chrono>
#include <thread>
#include <utility>

#include "config/fatal.h"
#include "config/logger.h"
#include "sim_types/ai_craft_data.h"
#include "sim_types/airplane_data.h"

namespace aerohub {
namespace {
constexpr const char* kLogModule = "aerohub::manager::sim_collector";

constexpr auto kIdleSleep = std::chrono::milliseconds(500);

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

}  // namespace

void RunSimCollector(std::shared_ptr<ClientRegistry> registry, BridgeState& state,
                     std::uint32_t facilityRequestId) {
  SimCollector collector(std::move(registry), state, facilityRequestId);
  if (!collector.start()) return;
  for (;;) {
    if (collector.pass() == SimCollector::Pass::Idle) std::this_thread::sleep_for(kIdleSleep);
  }
}

SimCollector::SimCollector(std::shared_ptr<ClientRegistry> registry, BridgeState& state,
                           std::uint32_t facilityRequestId, FatalHandler fatal)
    : registry_(std::move(registry)),
      state_(state),
      fatal_(fatal ? std::move(fatal) : FatalHandler([](std::string_view where, std::string_view message) {
        fatalError(where, message);
      })),
      facilities_(state, facilityRequestId) {}

bool SimCollector::start(std::string_view clientName) {
  {
    std::lock_guard slots(state_.aiRequestSlots.mutex);
    state_.aiRequestSlots.value.assign(kAiSlotCount, 0);
  }
  auto opened = SimConnect::open(clientName);
  if (!opened) {
    AH_WARN("SimCollector: unable to connect to client: {}", opened.error().toString());
    return false;
  }
  connection_.emplace(std::move(opened).value());
  facilities_.connectionOpened();
  aiDefinitionRegistered_ = false;
  state_.collectorRunning.exchange(true);
  return true;
}

SimCollector::Pass SimCollector::pass() {
  if (!connection_) return Pass::Idle;
  facilities_.requestStep(*connection_);
  aiRequestStep();
  auto next = connection_->getNextDispatch();
  if (!next) {
    AH_WARN("SimCollector: error seen from dispatch: {}", next.error().toString());
    return Pass::Handled;
  }
  if (!next.value()) return Pass::Idle;
  handle(*next.value());
  return Pass::Handled;
}

void SimCollector::handle(const Notification& notification) {
  std::visit(Overloaded{
                 [this](const notification::Open&) { onOpen(); },
                 [this](const notification::Quit&) {
                   AH_WARN("Flight sim quit!");
                   state_.simQuit.exchange(true);
                   state_.collectorRunning.exchange(false);
                 },
                 [this](const notification::Object& object) {
                   if (object.slot) {
                     onAiData(object);
                   } else {
                     onOwnAircraft(object);
                   }
                 },
                 [this](const notification::DataObject& record) { facilities_.onRecord(record); },
                 [this](const notification::FacilityDataEnd&) { facilities_.onDataEnd(); },
             },
             notification);
}

void SimCollector::aiRequestStep() {
  if (!state_.aiRequestPending.load()) return;
  std::lock_guard queue(state_.aiRequestQueue.mutex);
  for (const std::uint32_t objectId : state_.aiRequestQueue.value) {
    std::optional<std::uint32_t> slot;
    {
      std::lock_guard slots(state_.aiRequestSlots.mutex);
      for (std::uint32_t i = 0; i < kAiSlotCount; ++i) {
        if (!slotTaken_[i]) {
          slot = i;
          slotTaken_[i] = true;
          state_.aiRequestSlots.value[i] = objectId;
          break;
        }
      }
    }
    if (!slot) {
      AH_WARN("AI_REQUEST_IS_PENDING, unable to find_empty_location for {}", objectId);
      continue;
    }
    Result<void, SimConnectError> sent = outcome::success();
    if (!aiDefinitionRegistered_) {
      sent = registerAiDefinition(*connection_);
      aiDefinitionRegistered_ = sent.has_value();
    }
    if (sent) sent = requestAiData(*connection_, *slot, objectId);
    if (!sent) {
      // The id came from a client: a link that can no longer send drops it rather than the bridge.
      AH_WARN("SimCollector: unable to request AI data for {}: {}", objectId, sent.error().toString());
      std::lock_guard slots(state_.aiRequestSlots.mutex);
      slotTaken_[*slot] = false;
      state_.aiRequestSlots.value[*slot] = 0;
    }
  }
  state_.aiRequestQueue.value.clear();
  state_.aiRequestPending.exchange(false);
}

void SimCollector::onOpen() {
  state_.simOpened.exchange(true);
  auto registered = registerOwnAircraft(*connection_);
  if (!registered) {
    fatal("unable to register the own-aircraft definition: " + registered.error().toString());
  }
}

void SimCollector::onOwnAircraft(const notification::Object& object) {
  auto data = toAirplaneData(object);
  if (!data) {
    AH_WARN("Notification(Object) unable to try into AirplaneData: {}", data.error().toString());
    return;
  }
  const AirplaneData& d = data.value();
  if (d.camera_state != lastCameraState_) {
    AH_DEBUG("Camera state has changed, was: {}, is: {}", lastCameraState_, d.camera_state);
    lastCameraState_ = d.camera_state;
  }
  std::string message = ownselfDataMessage(d);
  std::lock_guard slot(state_.ownAircraftMessage.mutex);
  state_.ownAircraftMessage.value = std::move(message);
}

void SimCollector::onAiData(const notification::Object& object) {
  auto data = toAiCraftData(object);
  if (!data) {
    AH_WARN("Notification(Object) unable to try into AiCraftData: {}", data.error().toString());
    return;
  }
  const std::uint32_t k = *object.slot;
  std::lock_guard slots(state_.aiRequestSlots.mutex);
  if (k >= kAiSlotCount || !slotTaken_[k]) {
    // Only a request this loop did not send could be answered here; whose data it is is unknown.
    AH_WARN("SimCollector: AI data for slot {} that holds no request, dropped", k);
    return;
  }
  const std::uint32_t objectId = state_.aiRequestSlots.value[k];
  state_.aiRequestSlots.value[k] = 0;
  slotTaken_[k] = false;
  const std::string message = aiCraftDataMessage(objectId, data.value());
  registry_->lockBlocking().sendToAll(message);
}

void SimCollector::fatal(std::string_view message) {
  fatal_("aerohub::manager::sim_collector", message);
}

}  // namespace aerohub
