#include "manager/sim_collector.h"

#include <chrono>
#include <thread>
#include <utility>

#include "config/fatal.h"
#include "config/logger.h"
#include "sim_types/ai_craft_data.h"
#include "sim_types/airplane_data.h"
#include "sim_types/facility_record.h"

namespace aerohub {
namespace {
constexpr const char* kLogModule = "aerohub::manager::sim_collector";

constexpr auto kIdleSleep = std::chrono::milliseconds(500);

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// GCC deduces the aggregate's arguments itself; clang (the lint) needs the guide.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Tries until the simulator answers: one line when the wait starts, one when it ends.
void waitForSimulator(SimCollector& collector, std::chrono::seconds every) {
  auto opened = collector.connect();
  if (!opened) {
    AH_WARN("SimCollector: waiting for the simulator, trying every {} s: {}", every.count(),
            opened.error().toString());
    // Only the first failure is logged; later attempts fail silently, so a long wait does not fill
    // the log.
    do {
      std::this_thread::sleep_for(every);
      opened = collector.connect();
    } while (!opened);
  }
  AH_INFO("SimCollector: connected to the simulator");
}

}  // namespace

void runSimCollector(std::shared_ptr<ClientRegistry> registry, BridgeState& state, CollectorOptions options,
                     std::uint32_t facilityRequestId) {
  const auto reconnectEvery = options.reconnectEvery;
  SimCollector collector(std::move(registry), state, facilityRequestId, std::move(options));
  if (!reconnectEvery) {
    if (!collector.start()) return;
    for (;;) {
      if (collector.pass() == SimCollector::Pass::Idle) std::this_thread::sleep_for(kIdleSleep);
    }
  }
  for (;;) {
    waitForSimulator(collector, *reconnectEvery);
    for (auto pass = collector.pass(); pass != SimCollector::Pass::Lost; pass = collector.pass()) {
      if (pass == SimCollector::Pass::Idle) std::this_thread::sleep_for(kIdleSleep);
    }
  }
}

// The fatal handler falls back to fatalError when none is given. facilities_ takes its output from
// options_, not from the moved-from parameter, which works because options_ is declared before it
// in the class.
SimCollector::SimCollector(std::shared_ptr<ClientRegistry> registry, BridgeState& state,
                           std::uint32_t facilityRequestId, CollectorOptions options, FatalHandler fatal)
    : registry_(std::move(registry)),
      state_(state),
      options_(std::move(options)),
      fatal_(fatal ? std::move(fatal) : FatalHandler([](std::string_view where, std::string_view message) {
        fatalError(where, message);
      })),
      facilities_(state.facilityRequests, options_.output, facilityRequestId) {}

bool SimCollector::start(std::string_view clientName) {
  auto opened = connect(clientName);
  if (!opened) AH_WARN("SimCollector: unable to connect to client: {}", opened.error().toString());
  return opened.has_value();
}

Result<void, SimConnectError> SimCollector::connect(std::string_view clientName) {
  auto opened = SimConnect::open(clientName, facilityKindName);
  if (!opened) return outcome::failure(opened.error());
  connection_.emplace(std::move(opened).value());
  facilities_.connectionOpened();
  aiDefinitionRegistered_ = false;
  state_.aiRequestQueue.open();
  return outcome::success();
}

SimCollector::Pass SimCollector::pass() {
  if (!connection_) return Pass::Idle;
  facilities_.requestStep(*connection_);
  aiRequestStep();
  auto next = connection_->getNextDispatch();
  if (!next && next.error().connectionGone()) return onConnectionGone(next.error());
  if (!next) {
    AH_WARN("SimCollector: error seen from dispatch: {}", next.error().toString());
    return Pass::Handled;
  }
  if (!next.value()) return Pass::Idle;
  handle(*next.value());
  if (std::exchange(lost_, false)) return Pass::Lost;
  return Pass::Handled;
}

void SimCollector::handle(const Notification& notification) {
  std::visit(Overloaded{
                 [this](const notification::Open&) { onOpen(); },
                 [this](const notification::Quit&) { onQuit(); },
                 [this](const notification::Object& object) {
                   // Own-aircraft and AI data arrive as the same notification type; only answers
                   // to AI requests carry a slot.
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
  // takeAll hands over the waiting ids in one go. An id that finds no free slot is logged and
  // dropped, not queued again.
  for (const std::uint32_t objectId : state_.aiRequestQueue.takeAll()) {
    const auto slot = slots_.claim(objectId);
    if (!slot) {
      AH_WARN("AI_REQUEST_IS_PENDING, unable to find_empty_location for {}", objectId);
      continue;
    }
    Result<void, SimConnectError> sent = outcome::success();
    // The definition is registered on the first request of a connection. If that fails the flag
    // stays false, and the next id tries again.
    if (!aiDefinitionRegistered_) {
      sent = registerAiDefinition(*connection_);
      aiDefinitionRegistered_ = sent.has_value();
    }
    if (sent) sent = requestAiData(*connection_, *slot, objectId);
    if (!sent) {
      // The id came from a client: a link that can no longer send drops it rather than the bridge.
      AH_WARN("SimCollector: unable to request AI data for {}: {}", objectId, sent.error().toString());
      // No answer will come for a request that was not sent, so its slot is freed for another id.
      slots_.release(*slot);
    }
  }
}

void SimCollector::onOpen() {
  state_.simOpened.exchange(true);
  auto registered = registerOwnAircraft(*connection_);
  // A simulator gone right after its open message is found by the next dispatch, like any other.
  if (!registered && !registered.error().connectionGone()) {
    fatal("unable to register the own-aircraft definition: " + registered.error().toString());
  }
}

void SimCollector::onQuit() {
  AH_WARN("Flight sim quit!");
  simulatorQuit();
}

SimCollector::Pass SimCollector::onConnectionGone(const SimConnectError& error) {
  // After the quit message the end of its connection is expected; without one, it is the quit.
  if (!state_.simQuit.load()) {
    AH_WARN("SimCollector: the simulator connection is gone (0x{:08X}), taken as the simulator's quit",
            static_cast<std::uint32_t>(error.code()));
    simulatorQuit();
  }
  // Nothing more comes from it: the loop idles, or waits for the next simulator.
  connection_.reset();
  return std::exchange(lost_, false) ? Pass::Lost : Pass::Idle;
}

void SimCollector::simulatorQuit() {
  if (options_.reconnectEvery) {
    dropSimulator();
    lost_ = true;
    return;
  }
  state_.simQuit.exchange(true);
  // A dead connection sends nothing: requests queued from now on would wait forever.
  state_.aiRequestQueue.close();
}

// Must undo everything that belongs to the old connection, since the same collector object is used
// for the next one. The queue closes before the connection goes, and connect() reopens it only
// when a new one is in place.
void SimCollector::dropSimulator() {
  state_.aiRequestQueue.close();
  connection_.reset();
  slots_.clear();
  facilities_.abandon();
  // Back to the initial value, so after a reconnect a first sample with camera state 2 is logged
  // as a change from 0 to 2.
  lastCameraState_ = 0;
  state_.simOpened.exchange(false);
  state_.ownAircraftMessage.set("No Data");
}

void SimCollector::onOwnAircraft(const notification::Object& object) {
  auto data = toAirplaneData(object);
  if (!data) {
    AH_WARN("Notification(Object) unable to try into AirplaneData: {}", data.error().toString());
    // The previous sample stays in place, so clients keep getting the last one that could be
    // converted.
    return;
  }
  const AirplaneData& d = data.value();
  if (d.camera_state != lastCameraState_) {
    AH_DEBUG("Camera state has changed, was: {}, is: {}", lastCameraState_, d.camera_state);
    lastCameraState_ = d.camera_state;
  }
  state_.ownAircraftMessage.set(ownselfDataMessage(d));
}

void SimCollector::onAiData(const notification::Object& object) {
  auto data = toAiCraftData(object);
  if (!data) {
    AH_WARN("Notification(Object) unable to try into AiCraftData: {}", data.error().toString());
    return;
  }
  const std::uint32_t k = *object.slot;
  const auto objectId = slots_.release(k);
  if (!objectId) {
    // Only a request this loop did not send could be answered here; whose data it is is unknown.
    AH_WARN("SimCollector: AI data for slot {} that holds no request, dropped", k);
    return;
  }
  // The slots are the collector's own; the registry is locked only to copy the senders out.
  registry_->broadcast(aiCraftDataMessage(*objectId, data.value()));
}

void SimCollector::fatal(std::string_view message) {
  fatal_("aerohub::manager::sim_collector", message);
}

}  // namespace aerohub
