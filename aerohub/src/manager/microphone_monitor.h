#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "input/key_state_source.h"
#include "manager/client_registry.h"
#include "manager/shared_state.h"

namespace aerohub {

// The push-to-talk and hotkey monitor; runs on its own thread and never returns.
[[noreturn]] void RunMicrophoneMonitor(std::filesystem::path configPath,
                                       std::array<std::uint32_t, 5> keyBindings,
                                       const std::shared_ptr<ClientRegistry>& registry, BridgeState& state);

using MonitorClock = std::chrono::steady_clock;

// Owned by the monitor thread.
struct MonitorState {
  std::filesystem::path configPath;      // re-read on reload
  std::optional<std::uint32_t> heldKey;  // the push-to-talk key being held, while talking
  // 0, 1: push-to-talk; 2: "ToggleOnTop"; 3: "FirstButton"; 4: polled, no action. 0 is unbound.
  std::array<std::uint32_t, 5> keyBindings{};
  bool microphoneOn = false;  // the last microphone state sent
  MonitorClock::time_point toggleTimer;
  MonitorClock::time_point firstButtonTimer;
};

// Both hotkey timers start at `start`, so a hotkey is quiet during the first second.
MonitorState makeMonitorState(std::filesystem::path configPath, std::array<std::uint32_t, 5> keyBindings,
                              MonitorClock::time_point start);

// What a cycle reads and where it sends.
struct MonitorContext {
  KeyStateSource& keys;
  ClientRegistry& registry;
  BridgeState& bridge;
  std::function<MonitorClock::time_point()> now = [] { return MonitorClock::now(); };
};

// One poll of the keys, without the pause between cycles. A reload whose file cannot be read or
// is invalid ends the process through fatalError.
void runMonitorCycle(MonitorState& monitor, MonitorContext& context);

// Cycles every 10 ms, for the life of the process.
[[noreturn]] void runMonitorLoop(MonitorState& monitor, MonitorContext& context);

}  // namespace aerohub
