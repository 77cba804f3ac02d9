// AI aircraft creation and removal. Creations go out at once; the new object's id arrives later
// through the dispatcher into the slot of the creation's request id.
#ifndef SKYHERD_AI_AIRCRAFT_H
#define SKYHERD_AI_AIRCRAFT_H

#include <cstdint>

#include "library.h"

namespace skyherd {

// Where an aircraft is and how it flies, in the exports' own argument order.
struct MotionState {
  double altitude = 0;  // feet
  double latitude = 0;  // degrees
  double longitude = 0;
  double heading = 0;
  double pitch = 0;
  double bank = 0;
  double airspeed = 0;  // knots
};

struct StartState {
  MotionState motion;
  std::uint8_t onGround = 0;
};

// The initial-position record's unsigned airspeed: truncated toward zero, below 0 (or NaN) 0, and at
// most the largest value that is a speed (the simulator reads the two above it as orders).
std::uint32_t airspeedField(double knots);

// 0 when sent; -1 with nothing sent.
std::int32_t injectAircraft(Library& library, std::int32_t requestId, const char* title,
                            const char* tailNumber, const StartState& start);
std::int32_t injectAircraft2024(Library& library, std::int32_t requestId, const char* title,
                                const char* livery, const char* tailNumber, const StartState& start);
std::int32_t injectObject(Library& library, std::int32_t requestId, const char* title, double latitude,
                          double longitude, double heading);
std::int32_t injectStaticAircraft(Library& library, std::int32_t requestId, const char* title,
                                  const char* tailNumber, const char* airportId);

// The assigned object id, handed out once; 0 when none is waiting.
std::int32_t takeRegisteredObjectId(Library& library, std::int32_t requestId);
// 0 when the removal was sent and the object's samples forgotten; 1 when not sent.
std::int32_t removeAircraft(Library& library, std::int32_t objectId);

}  // namespace skyherd

#endif  // SKYHERD_AI_AIRCRAFT_H
