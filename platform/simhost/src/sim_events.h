// Simulator events: the names clients may map, and what each does to the object it is sent to.
#ifndef SIMHOST_SIM_EVENTS_H
#define SIMHOST_SIM_EVENTS_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "world.h"

namespace simhost {

// The event's canonical (upper-case) name when the simulator knows it or it is a custom event
// ("Custom.Name", "#0x11000"); nothing otherwise.
std::optional<std::string> canonicalEventName(std::string_view name);

// Acts on the object: freezes, lights, gear, flaps, spoilers, throttles, engines, radios, transponder,
// altimeter. Events without an effect on objects (custom events, "EXTERNAL_SYSTEM_SET") change nothing.
void applyEvent(World& world, SimObject& object, std::string_view name, std::uint32_t data);

}  // namespace simhost

#endif  // SIMHOST_SIM_EVENTS_H
