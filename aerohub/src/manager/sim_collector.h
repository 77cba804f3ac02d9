#pragma once

#include <cstdint>
#include <memory>

#include "manager/shared_state.h"
#include "ws/client_registry.h"

namespace aerohub {

// The collector: the only thread that talks to the simulator. Returns only when the connection
// cannot be opened.
void RunSimCollector(std::shared_ptr<ClientRegistry> registry, BridgeState& state,
                     std::uint32_t facilityRequestId);

}  // namespace aerohub
