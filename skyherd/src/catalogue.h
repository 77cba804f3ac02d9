// The fixed catalogue every connection registers: client events, data definitions with their
// datums, and the request and group ids the library uses on its own account.
#ifndef SKYHERD_CATALOGUE_H
#define SKYHERD_CATALOGUE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "simconnect_api.h"

namespace skyherd {

enum ClientEvent : std::uint32_t {
  kFreezeLatitudeLongitude = 0,
  kFreezeAltitude = 1,
  kFreezeAttitude = 2,
  kEngineAutoShutdown = 3,
  kEngineAutoStart = 4,
  kThrottleCut = 5,
  kThrottleDecrease = 6,
  kThrottle10 = 7,  // THROTTLE_10 to THROTTLE_100 follow in steps of ten
  kThrottle40 = 10,
  kThrottle90 = 15,
  kThrottle100 = 16,
  kSpoilersOn = 17,
  kSpoilersOff = 18,
  kGearDown = 19,
  kGearUp = 20,
  kBarometric = 21,
  kCom1StandbySetHz = 22,
  kCom1Swap = 23,
  kCom1ActiveSetHz = 24,
  kCom2StandbySetHz = 25,
  kCom2Swap = 26,
  kFlaps1 = 27,
  kFlapsUp = 28,
  kNavLights = 29,
  kLandingLights = 30,
  kTaxiLights = 31,
  kBeaconLights = 32,
  kStrobeLights = 33,
  kTransponderSet = 34,
  kTransponderIdentOn = 35,
  kExternalSystemSet = 36,     // received from GSX, never sent
  kExternalSystemToggle = 37,  // received from GSX, never sent
};
inline constexpr std::size_t kClientEventCount = 38;

// The simulator event behind each client event id.
inline constexpr std::array<const char*, kClientEventCount> kEventNames = {
    "FREEZE_LATITUDE_LONGITUDE_SET",
    "FREEZE_ALTITUDE_SET",
    "FREEZE_ATTITUDE_SET",
    "ENGINE_AUTO_SHUTDOWN",
    "ENGINE_AUTO_START",
    "THROTTLE_CUT",
    "THROTTLE_DECR",
    "THROTTLE_10",
    "THROTTLE_20",
    "THROTTLE_30",
    "THROTTLE_40",
    "THROTTLE_50",
    "THROTTLE_60",
    "THROTTLE_70",
    "THROTTLE_80",
    "THROTTLE_90",
    "THROTTLE_100",
    "SPOILERS_ON",
    "SPOILERS_OFF",
    "GEAR_DOWN",
    "GEAR_UP",
    "BAROMETRIC",
    "COM_STBY_RADIO_SET_HZ",
    "COM1_RADIO_SWAP",
    "COM_RADIO_SET_HZ",
    "COM2_STBY_RADIO_SET_HZ",
    "COM2_RADIO_SWAP",
    "FLAPS_1",
    "FLAPS_UP",
    "NAV_LIGHTS_SET",
    "LANDING_LIGHTS_SET",
    "TAXI_LIGHTS_SET",
    "BEACON_LIGHTS_SET",
    "STROBES_SET",
    "XPNDR_SET",
    "XPNDR_IDENT_ON",
    "EXTERNAL_SYSTEM_SET",
    "EXTERNAL_SYSTEM_TOGGLE",
};

// The order in which a new connection maps its transmitted events; the two GSX events come last,
// together with their notification group.
inline constexpr std::array<std::uint32_t, 36> kEventMappingOrder = {
    0,  1,  2,  3,  4,  29, 30, 31, 32, 33, 5,  6,  7,  8,  9,  10, 11, 12,
    13, 14, 15, 16, 17, 18, 27, 28, 19, 20, 21, 23, 22, 24, 26, 25, 34, 35};

enum DefinitionId : std::uint32_t {
  kDefInitialPosition = 0,
  kDefGear = 1,
  kDefFlightControls = 2,
  kDefPosition = 4,
  kDefGroundAlternate = 5,
  kDefEngines = 6,
  kDefCombustion1 = 7,  // engines 2 to 4 follow
  kDefReverser = 11,
  kDefNativeTrafficState = 12,
  kDefOnGround = 13,
  kDefAltitudeAboveGround = 14,
  kDefPitch = 15,
  kDefTransponder = 16,
  kDefOwnAircraft = 17,
  kDefTraffic = 18,
  kDefGroundClearance = 19,
  kDefPlaneAltitude = 20,
  kDefCallsign = 21,
  kDefIdentity = 22,
  kDefGate = 23,
  kDefRemoteControl = 27,
  kDefPushbackStatus = 28,
  kDefStarted = 29,
  kDefMenuOpen = 30,
  kDefMenuChoice = 31,
  kDefAssignedParking = 1002,
};

enum RequestId : std::uint32_t {
  kRequestRemoteControl = 27,
  kRequestPushbackStatus = 28,
  kRequestStarted = 29,
  kRequestReleaseControl = 1001,
  kRequestRemoveObject = 1003,
  kRequestOwnAircraft = 1004,
  kRequestTraffic = 1005,
  kRequestGroundClearance = 1006,
  kRequestPlaneAltitude = 1007,
  kRequestGate = 1009,
  kRequestIdentity = 1010,
};
inline constexpr std::uint32_t kGroupExternalSystem = 1008;

// Creation request ids name the slots of the assigned-object table.
inline constexpr std::int32_t kFirstCreationRequest = 1;
inline constexpr std::int32_t kLastCreationRequest = 1000;

struct Datum {
  const char* name;
  const char* units;  // null for the initial position, which has none
  SIMCONNECT_DATATYPE type;
};

struct DataDefinition {
  std::uint32_t id;
  std::span<const Datum> datums;
};

constexpr std::size_t datumSize(SIMCONNECT_DATATYPE type) {
  switch (type) {
    case SIMCONNECT_DATATYPE_INT32:
    case SIMCONNECT_DATATYPE_FLOAT32:
      return 4;
    case SIMCONNECT_DATATYPE_FLOAT64:
    case SIMCONNECT_DATATYPE_STRING8:
      return 8;
    case SIMCONNECT_DATATYPE_STRING32:
      return 32;
    case SIMCONNECT_DATATYPE_STRING64:
      return 64;
    case SIMCONNECT_DATATYPE_STRING256:
      return 256;
    case SIMCONNECT_DATATYPE_INITPOSITION:
      return sizeof(SIMCONNECT_DATA_INITPOSITION);
    default:
      return 0;
  }
}

// Bytes of one data block: the datums packed in order, no padding.
constexpr std::size_t blockSize(std::span<const Datum> datums) {
  std::size_t total = 0;
  for (const Datum& datum : datums) total += datumSize(datum.type);
  return total;
}

// The definitions a new connection adds, in the order it adds them (the initial position is added
// only on request, see initialPositionDefinition).
std::span<const DataDefinition> registeredDefinitions();
const DataDefinition& initialPositionDefinition();

}  // namespace skyherd

#endif  // SKYHERD_CATALOGUE_H
