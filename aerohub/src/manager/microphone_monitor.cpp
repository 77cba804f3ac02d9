#include "manager/microphone_monitor.h"

#include <string>
#include <thread>
#include <utility>

#include "config/configuration.h"
#include "config/fatal.h"
#include "config/logger.h"

namespace aerohub {
namespace {
// The monitor itself logs nothing; the key-state source and fatalError do.
[[maybe_unused]] constexpr const char* kLogModule = "aerohub::manager::microphone_monitor";

constexpr auto kCyclePause = std::chrono::milliseconds(10);
constexpr auto kHotkeyRepeat = std::chrono::seconds(1);

// The client application matches these texts byte for byte, spacing included.
constexpr const char* kMicrophoneOn = R"({"response":"MicState", "payload": {"microphone_state":"on"}})";
constexpr const char* kMicrophoneOff = R"({"response":"MicState", "payload": {"microphone_state":"off"}})";
constexpr const char* kToggleOnTop = R"({"response":"ToggleOnTop"})";
constexpr const char* kFirstButton = R"({"response":"FirstButton"})";

void reloadKeyBindings(MonitorState& monitor) {
  auto config = loadConfiguration(monitor.configPath);
  if (!config) {
    fatalError("push-to-talk monitor",
               "cannot reload key bindings from " + monitor.configPath.string() + ": " + config.error());
  }
  monitor.keyBindings = config.value().key_bindings;
}

// A hotkey fires when held and more than a second has passed since it last fired.
void pollHotkey(std::uint32_t key, MonitorClock::time_point& timer, const char* message,
                MonitorContext& context) {
  if (!context.keys.isKeyDown(key)) return;
  const auto now = context.now();
  if (now - timer <= kHotkeyRepeat) return;
  context.registry.broadcast(message);
  timer = now;
}

}  // namespace

MonitorState makeMonitorState(std::filesystem::path configPath, std::array<std::uint32_t, 5> keyBindings,
                              MonitorClock::time_point start) {
  MonitorState monitor;
  monitor.configPath = std::move(configPath);
  monitor.keyBindings = keyBindings;
  monitor.toggleTimer = start;
  monitor.firstButtonTimer = start;
  return monitor;
}

void runMonitorCycle(MonitorState& monitor, MonitorContext& context) {
  // One exchange: two requests between cycles cost one reload.
  if (context.bridge.keyBindingsReloadRequested.exchange(false)) reloadKeyBindings(monitor);

  // While talking only the held key matters, even when a reload has unbound it.
  if (monitor.heldKey) {
    if (context.keys.isKeyDown(*monitor.heldKey)) return;
    if (monitor.microphoneOn) context.registry.broadcast(kMicrophoneOff);
    monitor.microphoneOn = false;
    monitor.heldKey.reset();
    return;
  }

  for (std::size_t index = 0; index < monitor.keyBindings.size(); ++index) {
    const std::uint32_t key = monitor.keyBindings[index];
    if (key == 0) continue;
    switch (index) {
      case 0:
      case 1:
        if (context.keys.isKeyDown(key) && !monitor.microphoneOn) {
          context.registry.broadcast(kMicrophoneOn);
          monitor.microphoneOn = true;
          monitor.heldKey = key;
          return;
        }
        break;
      case 2:
        pollHotkey(key, monitor.toggleTimer, kToggleOnTop, context);
        break;
      case 3:
        pollHotkey(key, monitor.firstButtonTimer, kFirstButton, context);
        break;
      default:
        static_cast<void>(context.keys.isKeyDown(key));  // polled like the others, with no action
        break;
    }
  }
}

void runMonitorLoop(MonitorState& monitor, MonitorContext& context) {
  for (;;) {
    std::this_thread::sleep_for(kCyclePause);
    runMonitorCycle(monitor, context);
  }
}

void RunMicrophoneMonitor(std::filesystem::path configPath, std::array<std::uint32_t, 5> keyBindings,
                          const std::shared_ptr<ClientRegistry>& registry, BridgeState& state) {
  auto keys = openKeyStateSource();
  MonitorContext context{*keys, *registry, state};
  auto monitor = makeMonitorState(std::move(configPath), keyBindings, context.now());
  runMonitorLoop(monitor, context);
}

}  // namespace aerohub
