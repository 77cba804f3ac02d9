// The user's radios, transponder and altimeter, and the getters of the user's aircraft and of the
// AI objects' samples.
#ifndef SKYHERD_OWN_AIRCRAFT_H
#define SKYHERD_OWN_AIRCRAFT_H

#include <cstdint>
#include <optional>

#include "library.h"

namespace skyherd {

// The user's aircraft as the radio events address it: object 0 for most aircraft, object 1 for the
// aircraft that take their radios only through their own id.
inline constexpr std::int32_t kUserAircraft = 0;
inline constexpr std::int32_t kUserAircraftById = 1;

// Loads the standby frequency and then swaps it to active.
std::int32_t updateComWithSwap(Library& library, std::int32_t objectId, ClientEvent standbyLoad,
                               ClientEvent swap, std::int32_t frequency);
std::int32_t updateCom1Direct(Library& library, std::int32_t standbyFrequency, std::int32_t activeFrequency);

// "1234" packs to 0x1234; nothing for anything but four decimal digits, or for "0000".
std::optional<std::uint32_t> packTransponderCode(const char* code);
std::int32_t updateTransponder(Library& library, std::int32_t objectId, const char* code,
                               std::uint8_t altitudeReporting);

OwnAircraftData getAircraftData(Library& library);
AircraftIdentity getAircraftIdentity(Library& library);
TrafficData getTrafficData(Library& library, std::int32_t objectId);
double getGroundAlt(Library& library, std::int32_t objectId);
double getPlaneAlt(Library& library, std::int32_t objectId);

}  // namespace skyherd

#endif  // SKYHERD_OWN_AIRCRAFT_H
