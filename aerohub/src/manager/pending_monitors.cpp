// Stand-ins used only until the real collector and push-to-talk monitor are built into the bridge:
// both threads start and return at once.
#include "manager/microphone_monitor.h"
#include "manager/sim_collector.h"

namespace aerohub {

#ifndef AEROHUB_HAS_MICROPHONE_MONITOR
void RunMicrophoneMonitor(std::filesystem::path /*configPath*/, std::array<std::uint32_t, 5> /*keyBindings*/,
                          std::shared_ptr<ClientRegistry> /*registry*/, BridgeState& /*state*/) {}
#endif

#ifndef AEROHUB_HAS_SIM_COLLECTOR
void RunSimCollector(std::shared_ptr<ClientRegistry> /*registry*/, BridgeState& /*state*/,
                     CollectorOptions /*options*/, std::uint32_t /*facilityRequestId*/) {}
#endif

}  // namespace aerohub
