#include "gsx.h"

#include <utility>

namespace skyherd {

GSXGateData getGSXGateData(Library& library) {
  library.connection.request(kRequestGate, kDefGate, 0, SIMCONNECT_PERIOD_ONCE);
  return library.state.gate;
}

// The standing requests are sent again on every call under the same id, which replaces the previous
// one in the simulator instead of adding another.
float gsxGetRemoteControl(Library& library) {
  library.connection.request(kRequestRemoteControl, kDefRemoteControl, 0, SIMCONNECT_PERIOD_VISUAL_FRAME,
                             SIMCONNECT_DATA_REQUEST_FLAG_CHANGED);
  return library.state.gsxRemoteControl;
}

float gsxGetPushbackStatus(Library& library) {
  library.connection.request(kRequestPushbackStatus, kDefPushbackStatus, 0, SIMCONNECT_PERIOD_SECOND);
  return library.state.gsxPushbackStatus;
}

float gsxGetStarted(Library& library) {
  library.connection.request(kRequestStarted, kDefStarted, 0, SIMCONNECT_PERIOD_VISUAL_FRAME,
                             SIMCONNECT_DATA_REQUEST_FLAG_CHANGED);
  return library.state.gsxStarted;
}

std::uint8_t takeToolbarRequested(Library& library) {
  return std::exchange(library.state.gsxToolbarRequested, false) ? 1 : 0;
}

std::uint8_t takeMenuStateChanged(Library& library) {
  return std::exchange(library.state.gsxMenuStateChanged, false) ? 1 : 0;
}

std::int32_t gsxWrite(Library& library, DefinitionId definition, float value) {
  return writeBlock(library, 0, definition, value);
}

}  // namespace skyherd
