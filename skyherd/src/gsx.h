// The GSX ground-services bridge: GSX's local variables read through standing requests and written
// as one-float blocks, and the read-and-clear flags its two events set.
#ifndef SKYHERD_GSX_H
#define SKYHERD_GSX_H

#include <cstdint>

#include "library.h"

namespace skyherd {

GSXGateData getGSXGateData(Library& library);
float gsxGetRemoteControl(Library& library);
float gsxGetPushbackStatus(Library& library);
float gsxGetStarted(Library& library);
// Each returns its flag and clears it, so any number of events between two calls count once.
std::uint8_t takeToolbarRequested(Library& library);
std::uint8_t takeMenuStateChanged(Library& library);
// Writes one of GSX's float variables on the user's aircraft; 0 sent, 1 not.
std::int32_t gsxWrite(Library& library, DefinitionId definition, float value);

}  // namespace skyherd

#endif  // SKYHERD_GSX_H
