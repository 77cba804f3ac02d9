/*
 * Sends radio and transponder settings to the simulator and reads aircraft data back through a
 * cache. Setters return 0 when everything was sent and 1 when not. Getters first request a fresh
 * value, then return what LibraryState already holds, so the answer to a request shows up only in
 * a later call. The dispatcher has to run between calls for that to happen.
 */
#include "own_aircraft.h"

#include <array>
#include <unordered_map>

namespace skyherd {
namespace {

constexpr double kNoSample = -1.0;
constexpr std::int32_t kTransponderAltitudeReporting = 4;

// The getters send and return at once: the answer lands in the cache when the dispatcher takes it,
// normally before the caller's next getter call.
void requestOnce(Library& library, RequestId request, DefinitionId definition, std::uint32_t objectId) {
  library.connection.request(request, definition, objectId, SIMCONNECT_PERIOD_ONCE);
}

double sampleOrAbsent(Library& library, std::int32_t objectId, RequestId request, DefinitionId definition,
                      const std::unordered_map<std::uint32_t, double>& cache) {
  // Must come before the cast, which would turn -1 into object 4294967295.
  if (!validObject(objectId)) return kNoSample;
  const auto object = static_cast<std::uint32_t>(objectId);
  requestOnce(library, request, definition, object);
  const auto found = cache.find(object);
  return found == cache.end() ? kNoSample : found->second;
}

}  // namespace

std::int32_t updateComWithSwap(Library& library, std::int32_t objectId, ClientEvent standbyLoad,
                               ClientEvent swap, std::int32_t frequency) {
  const std::int32_t loaded =
      sendEvent(library, objectId, standbyLoad, static_cast<std::uint32_t>(frequency));
  // Swapping after a failed load would put the old standby frequency into use.
  if (loaded != SKYHERD_OK) return loaded;
  return sendEvent(library, objectId, swap, 0);
}

std::int32_t updateCom1Direct(Library& library, std::int32_t standbyFrequency, std::int32_t activeFrequency) {
  const std::int32_t standby =
      sendEvent(library, kUserAircraft, kCom1StandbySetHz, static_cast<std::uint32_t>(standbyFrequency));
  // A failed standby send leaves the active frequency untouched.
  if (standby != SKYHERD_OK) return standby;
  return sendEvent(library, kUserAircraft, kCom1ActiveSetHz, static_cast<std::uint32_t>(activeFrequency));
}

std::optional<std::uint32_t> packTransponderCode(const char* code) {
  if (code == nullptr) return std::nullopt;
  std::uint32_t packed = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    if (code[i] < '0' || code[i] > '9') return std::nullopt;  // a NUL ends a short code here
    // Each digit takes four bits: "1200" grows through 0x1, 0x12 and 0x120 to 0x1200, which is
    // 4608.
    packed = (packed << 4) | static_cast<std::uint32_t>(code[i] - '0');
  }
  // code[4] is read only once four digits are confirmed, so a short string is not overrun. Longer
  // codes and "0000" are refused.
  if (code[4] != '\0' || packed == 0) return std::nullopt;
  return packed;
}

std::int32_t updateTransponder(Library& library, std::int32_t objectId, const char* code,
                               std::uint8_t altitudeReporting) {
  const auto packed = packTransponderCode(code);
  if (!packed) return SKYHERD_SEND_FAILED;
  // Both values travel as one raw block, so their order and width must match kDefTransponder. The
  // second is 4 with altitude reporting on, otherwise 0.
  const std::array<std::int32_t, 2> block = {
      static_cast<std::int32_t>(*packed),
      static_cast<std::int32_t>(flagWord(altitudeReporting)) * kTransponderAltitudeReporting};
  return writeBlock(library, objectId, kDefTransponder, block);
}

OwnAircraftData getAircraftData(Library& library) {
  requestOnce(library, kRequestOwnAircraft, kDefOwnAircraft, 0);
  return library.state.ownAircraft;
}

AircraftIdentity getAircraftIdentity(Library& library) {
  requestOnce(library, kRequestIdentity, kDefIdentity, 0);
  return library.state.identity;
}

TrafficData getTrafficData(Library& library, std::int32_t objectId) {
  if (!validObject(objectId)) return {};
  const auto object = static_cast<std::uint32_t>(objectId);
  requestOnce(library, kRequestTraffic, kDefTraffic, object);
  // find adds no entry for an unknown object, as operator[] would.
  const auto found = library.state.traffic.find(object);
  return found == library.state.traffic.end() ? TrafficData{} : found->second;
}

double getGroundAlt(Library& library, std::int32_t objectId) {
  return sampleOrAbsent(library, objectId, kRequestGroundClearance, kDefGroundClearance,
                        library.state.groundClearance);
}

double getPlaneAlt(Library& library, std::int32_t objectId) {
  return sampleOrAbsent(library, objectId, kRequestPlaneAltitude, kDefPlaneAltitude,
                        library.state.planeAltitude);
}

}  // namespace skyherd
