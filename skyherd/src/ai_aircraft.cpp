/*
 * Checks the arguments of a creation or removal, packs them into SimConnect's form and sends the
 * call without waiting for an answer. A creation's request id links its two halves: the inject
 * functions send it, and takeRegisteredObjectId later empties the table slot it names, which stays
 * 0 until the new object's id has been stored there. Removal works on that object id instead and
 * also drops the object's cached samples.
 */
#include "ai_aircraft.h"

#include <cstring>

#include "simconnect_api.h"
#include "simconnect_limits.h"

namespace skyherd {
namespace {

// A string the creation request can carry: present and short enough for its field with its NUL.
bool fits(const char* text, std::size_t fieldSize) {
  // strnlen stops at fieldSize, so a longer text is never read past that point. With a 12-byte
  // field, 11 characters pass and 12 fail, since no byte is left for the NUL. An empty string
  // passes.
  return text != nullptr && ::strnlen(text, fieldSize) < fieldSize;
}

// Answers outside the assigned-object table could never be handed out, leaving an object the client
// cannot find or remove.
bool validCreationRequest(std::int32_t requestId) {
  // This range also keeps the index requestId - 1 inside the table and the casts to DWORD free of
  // negative values.
  return requestId >= kFirstCreationRequest && requestId <= kLastCreationRequest;
}

// Fields are assigned by name because MotionState starts with altitude, while the exports' order
// need not match the record's.
SIMCONNECT_DATA_INITPOSITION initialPosition(const StartState& start) {
  SIMCONNECT_DATA_INITPOSITION position{};
  position.Latitude = start.motion.latitude;
  position.Longitude = start.motion.longitude;
  position.Altitude = start.motion.altitude;
  position.Pitch = start.motion.pitch;
  position.Bank = start.motion.bank;
  position.Heading = start.motion.heading;
  position.OnGround = flagWord(start.onGround);
  position.Airspeed = airspeedField(start.motion.airspeed);
  return position;
}

std::int32_t creationResult(HRESULT result) {
  return succeeded(result) ? SKYHERD_OK : SKYHERD_FAILED;
}

}  // namespace

// The test is written as a negation so that NaN, which fails every comparison, also yields 0.
// Fractions are cut off: 180.9 becomes 180 and 0.9 becomes 0.
std::uint32_t airspeedField(double knots) {
  // The field is unsigned: a negative speed would arrive as billions of knots.
  if (!(knots > 0)) return 0;
  // The field's two top values are orders, not speeds: "keep" and "cruise speed".
  constexpr std::uint32_t kFastest = SIMCONNECT_INITPOSITION_AIRSPEED_KEEP - 1;
  // Compared as double before the cast, because converting a value outside the unsigned range is
  // undefined behaviour; infinity ends here too.
  if (knots >= static_cast<double>(kFastest)) return kFastest;
  return static_cast<std::uint32_t>(knots);
}

std::int32_t injectAircraft(Library& library, std::int32_t requestId, const char* title,
                            const char* tailNumber, const StartState& start) {
  if (!library.connection.isOpen() || !validCreationRequest(requestId) ||
      !fits(title, simconnect::kTitleSize) || !fits(tailNumber, simconnect::kTailSize)) {
    return SKYHERD_FAILED;
  }
  return creationResult(SimConnect_AICreateNonATCAircraft(
      library.connection.handle(), title, tailNumber, initialPosition(start), static_cast<DWORD>(requestId)));
}

std::int32_t injectAircraft2024(Library& library, std::int32_t requestId, const char* title,
                                const char* livery, const char* tailNumber, const StartState& start) {
  if (!library.connection.isOpen() || !validCreationRequest(requestId) ||
      !fits(title, simconnect::kTitleSize) || !fits(livery, simconnect::kTitleSize) ||
      !fits(tailNumber, simconnect::kTailSize)) {
    return SKYHERD_FAILED;
  }
  return creationResult(SimConnect_AICreateNonATCAircraft_EX1(library.connection.handle(), title, livery,
                                                              tailNumber, initialPosition(start),
                                                              static_cast<DWORD>(requestId)));
}

std::int32_t injectObject(Library& library, std::int32_t requestId, const char* title, double latitude,
                          double longitude, double heading) {
  if (!library.connection.isOpen() || !validCreationRequest(requestId) ||
      !fits(title, simconnect::kTitleSize)) {
    return SKYHERD_FAILED;
  }
  // Scenery objects stand on the ground, level, at rest.
  StartState start;
  // Altitude, pitch, bank and airspeed keep their StartState default of 0.
  start.motion.latitude = latitude;
  start.motion.longitude = longitude;
  start.motion.heading = heading;
  start.onGround = 1;
  return creationResult(SimConnect_AICreateSimulatedObject(
      library.connection.handle(), title, initialPosition(start), static_cast<DWORD>(requestId)));
}

std::int32_t injectStaticAircraft(Library& library, std::int32_t requestId, const char* title,
                                  const char* tailNumber, const char* airportId) {
  if (!library.connection.isOpen() || !validCreationRequest(requestId) ||
      !fits(title, simconnect::kTitleSize) || !fits(tailNumber, simconnect::kTailSize) ||
      !fits(airportId, simconnect::kAirportSize)) {
    return SKYHERD_FAILED;
  }
  // No initial position is sent; the airport id alone says where the aircraft goes.
  return creationResult(SimConnect_AICreateParkedATCAircraft(library.connection.handle(), title, tailNumber,
                                                             airportId, static_cast<DWORD>(requestId)));
}

std::int32_t takeRegisteredObjectId(Library& library, std::int32_t requestId) {
  if (!validCreationRequest(requestId)) return 0;
  // A reference, so that clearing it below changes the table itself. Request 1 uses slot 0,
  // request 1000 slot 999.
  std::uint32_t& slot = library.state.registeredObjects[static_cast<std::size_t>(requestId - 1)];
  const std::uint32_t objectId = slot;
  // Emptying the slot makes a second call return 0 and lets the request id be used again without
  // yielding the old object.
  slot = 0;
  return static_cast<std::int32_t>(objectId);
}

std::int32_t removeAircraft(Library& library, std::int32_t objectId) {
  // A negative id would turn into a huge unsigned one. Failures here are 1, unlike the -1 of the
  // creations.
  if (objectId < 0 || !library.connection.isOpen()) return SKYHERD_SEND_FAILED;
  const auto object = static_cast<std::uint32_t>(objectId);
  if (!succeeded(SimConnect_AIRemoveObject(library.connection.handle(), object, kRequestRemoveObject))) {
    return SKYHERD_SEND_FAILED;
  }
  // Reached only after a successful send, so a failed removal leaves the samples readable.
  library.state.groundClearance.erase(object);
  library.state.planeAltitude.erase(object);
  library.state.traffic.erase(object);
  return SKYHERD_OK;
}

}  // namespace skyherd
