#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "manager/shared_state.h"
#include "ws/client_registry.h"

namespace aerohub {

// The push-to-talk and hotkey monitor; runs on its own thread and never returns.
void RunMicrophoneMonitor(std::filesystem::path configPath, std::array<std::uint32_t, 5> keyBindings,
                          std::shared_ptr<ClientRegistry> registry, BridgeState& state);

}  // namespace aerohub
