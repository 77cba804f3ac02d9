/*
 * Turns requests about one simulator object into SimConnect traffic: throttle and freeze go out as
 * client events through sendEvent, the rest as packed blocks through writeBlock under a catalogue
 * definition id. Nothing is remembered between calls; the connection lives in the Library passed
 * in. A block carries no field names, so the order and type of its elements must equal the datum
 * table of that definition in catalogue.cpp.
 */
#include "ai_control.h"

#include <array>
#include <cstring>

namespace skyherd {

ClientEvent throttleEvent(std::int32_t percent) {
  if (percent <= 10) return kThrottle10;
  if (percent > 90) return kThrottle100;
  // The early returns bound percent to 11 to 90, so the unsigned cast cannot wrap on zero or a
  // negative. 11 gives 10 / 10 = 1 and event 8 (THROTTLE_20); 90 gives 89 / 10 = 8 and event 15
  // (THROTTLE_90).
  return static_cast<ClientEvent>(kThrottle10 + static_cast<std::uint32_t>(percent - 1) / 10);
}

std::int32_t setThrottle(Library& library, std::int32_t objectId, std::int32_t percent) {
  return sendEvent(library, objectId, throttleEvent(percent), 1);
}

// Sends two events in a fixed order. If the attitude event fails, altitude is not attempted; if
// the altitude event fails, the attitude change has already gone out and is not undone.
std::int32_t setFreezeAIControl(Library& library, std::int32_t objectId, std::uint8_t freeze) {
  const std::int32_t attitude = sendEvent(library, objectId, kFreezeAttitude, flagWord(freeze));
  if (attitude != SKYHERD_OK) return attitude;
  return sendEvent(library, objectId, kFreezeAltitude, flagWord(freeze));
}

std::int32_t updateAircraft(Library& library, std::int32_t objectId, const MotionState& motion) {
  // Same order as kPosition, with bank before pitch. Seven doubles make the 56 bytes asserted
  // there.
  const std::array<double, 7> block = {motion.latitude, motion.longitude, motion.altitude, motion.bank,
                                       motion.pitch,    motion.heading,   motion.airspeed};
  return writeBlock(library, objectId, kDefPosition, block);
}

std::int32_t updateAircraftGround(Library& library, std::int32_t objectId, double latitude, double longitude,
                                  double heading, double airspeed) {
  // Value initialisation leaves altitude, pitch and bank at zero. This definition is not among
  // those open() registers, so addInitialPosition() must have succeeded on the current connection
  // before the write can take effect.
  SIMCONNECT_DATA_INITPOSITION block{};
  block.Latitude = latitude;
  block.Longitude = longitude;
  block.Heading = heading;
  block.OnGround = 1;
  block.Airspeed = airspeedField(airspeed);
  return writeBlock(library, objectId, kDefInitialPosition, block);
}

std::int32_t updateAircraftGroundAlternate(Library& library, std::int32_t objectId, double latitude,
                                           double longitude, double heading, double airspeed,
                                           double altitudeAboveGround, double pitch) {
  // Follows kGroundAlternate, where heading and airspeed come before height and pitch, unlike in
  // kPosition.
  const std::array<double, 6> block = {latitude, longitude, heading, airspeed, altitudeAboveGround, pitch};
  return writeBlock(library, objectId, kDefGroundAlternate, block);
}

std::int32_t updateEngines(Library& library, std::int32_t objectId, double n1Engine1, double n1Engine2,
                           double n2Engine1, double n2Engine2, double throttle1, double throttle2) {
  const std::array<double, 6> block = {n1Engine1, n1Engine2, n2Engine1, n2Engine2, throttle1, throttle2};
  return writeBlock(library, objectId, kDefEngines, block);
}

// The parameters are not in block order: second fills the elevator slot, first the rudder slot,
// and third is written to both ailerons.
std::int32_t updateFlightControls(Library& library, std::int32_t objectId, float first, float second,
                                  float third) {
  // Elevator, rudder, left and right aileron.
  const std::array<float, 4> block = {second, first, third, third};
  return writeBlock(library, objectId, kDefFlightControls, block);
}

std::int32_t updateNativeTrafficState(Library& library, std::int32_t objectId,
                                      const NativeTrafficState* state) {
  if (state == nullptr) return SKYHERD_SEND_FAILED;
  return writeBlock(library, objectId, kDefNativeTrafficState, *state);
}

std::int32_t forceGearDown(Library& library, std::int32_t objectId) {
  // Right, left and centre; 0.0 is what the aircraft this is used with take as gear down.
  const std::array<float, 3> block = {0.0f, 0.0f, 0.0f};
  return writeBlock(library, objectId, kDefGear, block);
}

std::int32_t setReversersOn(Library& library, std::int32_t objectId) {
  // Declared float because the datum in kReverser is a 4-byte FLOAT32; a double would not fit the
  // definition.
  const float thrust = -2000.0f;  // pounds on engine 1
  return writeBlock(library, objectId, kDefReverser, thrust);
}

std::int32_t forceAltitude(Library& library, std::int32_t objectId, double feetAboveGround) {
  return writeBlock(library, objectId, kDefAltitudeAboveGround, feetAboveGround);
}

std::int32_t forcePitch(Library& library, std::int32_t objectId, double degrees) {
  return writeBlock(library, objectId, kDefPitch, degrees);
}

std::int32_t setOnGround(Library& library, std::int32_t objectId, std::uint8_t onGround) {
  // Widened to 32 bits to match the INT32 datum of kOnGround.
  const auto value = static_cast<std::int32_t>(flagWord(onGround));
  return writeBlock(library, objectId, kDefOnGround, value);
}

std::int32_t setEngineState(Library& library, std::int32_t objectId, std::int32_t engine,
                            std::uint8_t running) {
  const auto value = static_cast<std::int32_t>(flagWord(running));
  // The user's own engines are the user's business.
  if (objectId == 0) return SKYHERD_OK;
  // Relies on the four combustion ids being consecutive: engine 3 gives 7 + 2 = 9. A number
  // outside 2 to 4, such as 0 or 5, falls back to engine 1.
  const auto definition = engine >= 2 && engine <= 4
                              ? static_cast<DefinitionId>(kDefCombustion1 + (engine - 1))
                              : kDefCombustion1;
  return writeBlock(library, objectId, definition, value);
}

std::int32_t setTrafficCallsign(Library& library, std::int32_t objectId, const char* callsign) {
  if (callsign == nullptr || !library.connection.isOpen()) return SKYHERD_SEND_FAILED;
  // The ATC id field holds 7 characters and its NUL.
  std::array<char, 8> block{};
  // Copies at most 7 characters, so "ABCD12345" is sent as "ABCD123". The zeroed block supplies
  // the NUL and clears the unused tail.
  std::memcpy(block.data(), callsign, ::strnlen(callsign, block.size() - 1));
  return writeBlock(library, objectId, kDefCallsign, block);
}

}  // namespace skyherd
