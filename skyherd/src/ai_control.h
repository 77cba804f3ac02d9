// AI aircraft state control: each export sends one event or writes one data block (or a fixed pair)
// to the object, and says only whether it could be sent.
#ifndef SKYHERD_AI_CONTROL_H
#define SKYHERD_AI_CONTROL_H

#include <cstdint>

#include "ai_aircraft.h"
#include "library.h"

namespace skyherd {

// The throttle event of the band the percent falls in (10 or less, 11 to 20, ..., above 90).
ClientEvent throttleEvent(std::int32_t percent);
std::int32_t setThrottle(Library& library, std::int32_t objectId, std::int32_t percent);
std::int32_t setFreezeAIControl(Library& library, std::int32_t objectId, std::uint8_t freeze);

std::int32_t updateAircraft(Library& library, std::int32_t objectId, const MotionState& motion);
std::int32_t updateAircraftGround(Library& library, std::int32_t objectId, double latitude, double longitude,
                                  double heading, double airspeed);
std::int32_t updateAircraftGroundAlternate(Library& library, std::int32_t objectId, double latitude,
                                           double longitude, double heading, double airspeed,
                                           double altitudeAboveGround, double pitch);
std::int32_t updateEngines(Library& library, std::int32_t objectId, double n1Engine1, double n1Engine2,
                           double n2Engine1, double n2Engine2, double throttle1, double throttle2);
std::int32_t updateFlightControls(Library& library, std::int32_t objectId, float first, float second,
                                  float third);
std::int32_t updateNativeTrafficState(Library& library, std::int32_t objectId,
                                      const NativeTrafficState* state);
std::int32_t forceGearDown(Library& library, std::int32_t objectId);
std::int32_t setReversersOn(Library& library, std::int32_t objectId);
std::int32_t forceAltitude(Library& library, std::int32_t objectId, double feetAboveGround);
std::int32_t forcePitch(Library& library, std::int32_t objectId, double degrees);
std::int32_t setOnGround(Library& library, std::int32_t objectId, std::uint8_t onGround);
std::int32_t setEngineState(Library& library, std::int32_t objectId, std::int32_t engine,
                            std::uint8_t running);
std::int32_t setTrafficCallsign(Library& library, std::int32_t objectId, const char* callsign);

}  // namespace skyherd

#endif  // SKYHERD_AI_CONTROL_H
