#pragma once

#include "manager/command_relay.h"

namespace aerohub {

// Takes the relayed command if one waits and completes it; false when there was nothing to do.
bool commandMonitorStep(CommandRelay& relay);

// The command monitor: runs on its own thread, looks for a command every 500 ms while idle, and
// never returns.
[[noreturn]] void RunCommandMonitor(CommandRelay& relay);

}  // namespace aerohub
