#pragma once

#include <chrono>

#include "manager/shared_state.h"

namespace aerohub {

// Takes one pending command if there is one and completes it; false when there was nothing to do.
bool commandMonitorStep(BridgeState& state);

// The command monitor: runs on its own thread and never returns.
[[noreturn]] void RunCommandMonitor(BridgeState& state);

}  // namespace aerohub
