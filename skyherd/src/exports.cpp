// The exported surface: every export runs its body through one guard, so nothing but the documented
// result ever leaves the library.
#include "skyherd.h"

#include "ai_aircraft.h"
#include "ai_control.h"
#include "dispatch.h"
#include "gsx.h"
#include "library.h"
#include "liveries.h"
#include "own_aircraft.h"

namespace {

using skyherd::library;

// The type of the failure argument fixes the return type, and the body's value is converted to it:
// getGSXDisplayToolbar passes uint8_t{0} to get a byte where a plain 0 would make Result an int. A
// caller on the far side of the C interface cannot handle a C++ exception, hence the noexcept
// around a catch of everything.
template <typename Result, typename Body>
Result guarded(Result failure, Body&& body) noexcept {
  // Bodies call library() inside their lambda, not before guarded, so that even building the
  // instance on first use happens within this try.
  try {
    return body();
  } catch (...) {
    // Nothing is rolled back: if a body sends two events and the second throws, the first has
    // already gone out, yet the caller gets the plain failure value.
    return failure;
  }
}

// Shared path of the exports that amount to a single event. sendEvent refuses a negative object id
// before anything is transmitted, so -1 gives SKYHERD_SEND_FAILED here without reaching the
// connection.
std::int32_t event(std::int32_t objectId, skyherd::ClientEvent event, std::uint32_t data) {
  return guarded(SKYHERD_SEND_FAILED, [&] { return skyherd::sendEvent(library(), objectId, event, data); });
}

// Takes no object id because skyherd::gsxWrite addresses object 0 itself. The value goes out as
// one float, so the definition passed in must describe exactly that.
std::int32_t gsxWrite(skyherd::DefinitionId definition, float value) {
  return guarded(SKYHERD_SEND_FAILED, [&] { return skyherd::gsxWrite(library(), definition, value); });
}

}  // namespace

extern "C" {

// --- Connection and dispatch ---------------------------------------------------------------------

SKYHERD_API int32_t openSimConnect(void) {
  // Two failure codes are in use: connection, injection and livery calls fail with SKYHERD_FAILED,
  // which is -1, while sends fail with SKYHERD_SEND_FAILED, which is 1. A caller testing for a
  // negative result would miss the failed sends.
  return guarded(SKYHERD_FAILED, [] { return library().connection.open() ? SKYHERD_OK : SKYHERD_FAILED; });
}

SKYHERD_API int32_t closeSimConnect(void) {
  // Only the connection is addressed; the cached state is not reset here, so getters can go on
  // returning values from before the close.
  return guarded(SKYHERD_FAILED, [] { return library().connection.close() ? SKYHERD_OK : SKYHERD_FAILED; });
}

// Callers have to poll this: the getters return cached values, and those change only as messages
// are taken, one per call. An exception gives the same result as an empty queue, so a loop that
// drains messages until SKYHERD_NO_MESSAGE stops there too.
SKYHERD_API int32_t getNextDispatch(void) {
  return guarded(SKYHERD_NO_MESSAGE, [] { return skyherd::dispatchNext(library()); });
}

SKYHERD_API int32_t registerDataDefinition(void) {
  return guarded(SKYHERD_FAILED,
                 [] { return library().connection.addInitialPosition() ? SKYHERD_OK : SKYHERD_FAILED; });
}

// --- AI aircraft: creation and removal -----------------------------------------------------------

SKYHERD_API int32_t injectAircraft(int32_t requestId, const char* title, const char* tailNumber,
                                   double altitude, double latitude, double longitude, double heading,
                                   double pitch, double bank, int32_t airspeed, uint8_t onGround) {
  return guarded(SKYHERD_FAILED, [&] {
    // The inner braces are filled by position, altitude first and airspeed last. The cast is
    // required because braces reject an implicit conversion from a runtime integer to double as
    // narrowing.
    return skyherd::injectAircraft(
        library(), requestId, title, tailNumber,
        {{altitude, latitude, longitude, heading, pitch, bank, static_cast<double>(airspeed)}, onGround});
  });
}

// The livery sits between title and tail number. All three are plain strings, so the compiler
// cannot notice two of them being exchanged.
SKYHERD_API int32_t injectAircraft2024(int32_t requestId, const char* title, const char* livery,
                                       const char* tailNumber, double altitude, double latitude,
                                       double longitude, double heading, double pitch, double bank,
                                       int32_t airspeed, uint8_t onGround) {
  return guarded(SKYHERD_FAILED, [&] {
    return skyherd::injectAircraft2024(
        library(), requestId, title, livery, tailNumber,
        {{altitude, latitude, longitude, heading, pitch, bank, static_cast<double>(airspeed)}, onGround});
  });
}

// Only a place and a heading are given: there is no altitude, pitch, bank or airspeed to pass on,
// unlike in injectAircraft.
SKYHERD_API int32_t injectObject(int32_t requestId, const char* title, double latitude, double longitude,
                                 double heading) {
  return guarded(SKYHERD_FAILED, [&] {
    return skyherd::injectObject(library(), requestId, title, latitude, longitude, heading);
  });
}

// Takes an airport id where the other inject calls take coordinates.
SKYHERD_API int32_t injectStaticAircraft(int32_t requestId, const char* title, const char* tailNumber,
                                         const char* airportId) {
  return guarded(SKYHERD_FAILED, [&] {
    return skyherd::injectStaticAircraft(library(), requestId, title, tailNumber, airportId);
  });
}

// An exception gives 0 here, not a negative code. Do not pass that 0 on as an object id:
// validObject accepts it, and the GSX writes use 0 for the user's own aircraft.
SKYHERD_API int32_t getRegisteredObjectId(int32_t requestId) {
  return guarded(0, [&] { return skyherd::takeRegisteredObjectId(library(), requestId); });
}

// Reports failure as a send does, with 1, although the inject calls that create aircraft report
// -1.
SKYHERD_API int32_t removeAircraft(int32_t objectId) {
  return guarded(SKYHERD_SEND_FAILED, [&] { return skyherd::removeAircraft(library(), objectId); });
}

// --- AI aircraft: state control ------------------------------------------------------------------

SKYHERD_API int32_t setNavLights(int32_t objectId, uint8_t on) {
  // flagWord reduces the byte to 0 or 1 before it becomes event data, so an argument of 255 is
  // sent as 1. The other light exports do the same.
  return event(objectId, skyherd::kNavLights, skyherd::flagWord(on));
}
SKYHERD_API int32_t setLandingLights(int32_t objectId, uint8_t on) {
  return event(objectId, skyherd::kLandingLights, skyherd::flagWord(on));
}
SKYHERD_API int32_t setTaxiLights(int32_t objectId, uint8_t on) {
  return event(objectId, skyherd::kTaxiLights, skyherd::flagWord(on));
}
SKYHERD_API int32_t setBeaconLights(int32_t objectId, uint8_t on) {
  return event(objectId, skyherd::kBeaconLights, skyherd::flagWord(on));
}
SKYHERD_API int32_t setStrobeLights(int32_t objectId, uint8_t on) {
  return event(objectId, skyherd::kStrobeLights, skyherd::flagWord(on));
}
SKYHERD_API int32_t setGearUp(int32_t objectId) {
  // Up and down are separate events, so the direction lies in the event and the data is a constant
  // 1. Spoilers and flaps follow the same pattern.
  return event(objectId, skyherd::kGearUp, 1);
}
SKYHERD_API int32_t setGearDown(int32_t objectId) {
  return event(objectId, skyherd::kGearDown, 1);
}
SKYHERD_API int32_t setSpoilersOn(int32_t objectId) {
  return event(objectId, skyherd::kSpoilersOn, 1);
}
SKYHERD_API int32_t setSpoilersOff(int32_t objectId) {
  return event(objectId, skyherd::kSpoilersOff, 1);
}
// Takes no flap position: it sends the one event kFlaps1, and retractFlaps sends kFlapsUp.
SKYHERD_API int32_t setFlaps(int32_t objectId) {
  return event(objectId, skyherd::kFlaps1, 1);
}
SKYHERD_API int32_t retractFlaps(int32_t objectId) {
  return event(objectId, skyherd::kFlapsUp, 1);
}
// The counterpart setEngineStartup is defined further down, outside the extern "C" block, so the
// two are not looked up by the same kind of name.
SKYHERD_API int32_t setEngineShutdown(int32_t objectId) {
  return event(objectId, skyherd::kEngineAutoShutdown, 1);
}
// In the four fixed throttle exports the setting is chosen by the event, and the data stays 1.
// setThrottle is the one that takes a percentage from the caller.
SKYHERD_API int32_t setThrottle10(int32_t objectId) {
  return event(objectId, skyherd::kThrottle10, 1);
}
SKYHERD_API int32_t setThrottle40(int32_t objectId) {
  return event(objectId, skyherd::kThrottle40, 1);
}
SKYHERD_API int32_t setThrottle90(int32_t objectId) {
  return event(objectId, skyherd::kThrottle90, 1);
}
SKYHERD_API int32_t setThrottle100(int32_t objectId) {
  return event(objectId, skyherd::kThrottle100, 1);
}

SKYHERD_API int32_t setThrottle(int32_t objectId, int32_t percent) {
  // The percentage is handed on unchanged; no range is applied at this level.
  return guarded(SKYHERD_SEND_FAILED, [&] { return skyherd::setThrottle(library(), objectId, percent); });
}

// Goes to a function of its own with the raw flag byte, whereas the altitude and attitude freezes
// below are one event each with a flag already reduced to 0 or 1.
SKYHERD_API int32_t setFreezeAIControl(int32_t objectId, uint8_t freeze) {
  return guarded(SKYHERD_SEND_FAILED,
                 [&] { return skyherd::setFreezeAIControl(library(), objectId, freeze); });
}
SKYHERD_API int32_t setFreezeAIAltitude(int32_t objectId, uint8_t freeze) {
  return event(objectId, skyherd::kFreezeAltitude, skyherd::flagWord(freeze));
}
// dispatchNext already freezes the attitude of a newly assigned object, so a caller that wants it
// free has to send 0 here after the assignment.
SKYHERD_API int32_t setFreezeAIAttitude(int32_t objectId, uint8_t freeze) {
  return event(objectId, skyherd::kFreezeAttitude, skyherd::flagWord(freeze));
}

SKYHERD_API int32_t updateAircraft(int32_t objectId, double altitude, double latitude, double longitude,
                                   double heading, double pitch, double bank, double airspeed) {
  return guarded(SKYHERD_SEND_FAILED, [&] {
    // Same order as in injectAircraft, altitude before latitude. The airspeed is already a double
    // here, so it needs no cast.
    return skyherd::updateAircraft(library(), objectId,
                                   {altitude, latitude, longitude, heading, pitch, bank, airspeed});
  });
}

// Has no altitude, pitch or bank parameter; use updateAircraft to supply those.
SKYHERD_API int32_t updateAircraftGround(int32_t objectId, double latitude, double longitude, double heading,
                                         double airspeed) {
  return guarded(SKYHERD_SEND_FAILED, [&] {
    return skyherd::updateAircraftGround(library(), objectId, latitude, longitude, heading, airspeed);
  });
}

// Height above ground and pitch come after airspeed, not in the order updateAircraft uses. With
// six doubles in a row, a mix-up compiles silently.
SKYHERD_API int32_t updateAircraftGroundAlternate(int32_t objectId, double latitude, double longitude,
                                                  double heading, double airspeed, double altitudeAboveGround,
                                                  double pitch) {
  return guarded(SKYHERD_SEND_FAILED, [&] {
    return skyherd::updateAircraftGroundAlternate(library(), objectId, latitude, longitude, heading, airspeed,
                                                  altitudeAboveGround, pitch);
  });
}

// Values are grouped by quantity, not by engine: both N1 values, both N2 values, then both
// throttles.
SKYHERD_API int32_t updateEngines(int32_t objectId, double n1Engine1, double n1Engine2, double n2Engine1,
                                  double n2Engine2, double throttle1, double throttle2) {
  return guarded(SKYHERD_SEND_FAILED, [&] {
    return skyherd::updateEngines(library(), objectId, n1Engine1, n1Engine2, n2Engine1, n2Engine2, throttle1,
                                  throttle2);
  });
}

SKYHERD_API int32_t updateFlightControls(int32_t objectId, float first, float second, float third) {
  return guarded(SKYHERD_SEND_FAILED,
                 [&] { return skyherd::updateFlightControls(library(), objectId, first, second, third); });
}

// The pointer is passed on as received, without a null check at this level.
SKYHERD_API int32_t updateNativeTrafficState(int32_t objectId, const NativeTrafficState* state) {
  return guarded(SKYHERD_SEND_FAILED,
                 [&] { return skyherd::updateNativeTrafficState(library(), objectId, state); });
}

// Calls a function of its own, unlike setGearDown, which sends the single event kGearDown.
SKYHERD_API int32_t forceGearDown(int32_t objectId) {
  return guarded(SKYHERD_SEND_FAILED, [&] { return skyherd::forceGearDown(library(), objectId); });
}

SKYHERD_API int32_t setReversersOn(int32_t objectId) {
  return guarded(SKYHERD_SEND_FAILED, [&] { return skyherd::setReversersOn(library(), objectId); });
}

SKYHERD_API int32_t forceAltitude(int32_t objectId, double feetAboveGround) {
  return guarded(SKYHERD_SEND_FAILED,
                 [&] { return skyherd::forceAltitude(library(), objectId, feetAboveGround); });
}

SKYHERD_API int32_t forcePitch(int32_t objectId, double degrees) {
  return guarded(SKYHERD_SEND_FAILED, [&] { return skyherd::forcePitch(library(), objectId, degrees); });
}

SKYHERD_API int32_t setOnGround(int32_t objectId, uint8_t onGround) {
  return guarded(SKYHERD_SEND_FAILED, [&] { return skyherd::setOnGround(library(), objectId, onGround); });
}

// The engine number is not checked here, and the running flag is passed on as the raw byte.
SKYHERD_API int32_t setEngineState(int32_t objectId, int32_t engine, uint8_t running) {
  return guarded(SKYHERD_SEND_FAILED,
                 [&] { return skyherd::setEngineState(library(), objectId, engine, running); });
}

SKYHERD_API int32_t setTrafficCallsign(int32_t objectId, const char* callsign) {
  return guarded(SKYHERD_SEND_FAILED,
                 [&] { return skyherd::setTrafficCallsign(library(), objectId, callsign); });
}

// --- Own aircraft: radios, transponder, altimeter ------------------------------------------------

SKYHERD_API int32_t updateCom1withSwap(int32_t frequency) {
  // Loads the frequency into standby, then swaps it into use, so the previously active frequency
  // ends up in standby.
  return guarded(SKYHERD_SEND_FAILED, [&] {
    return skyherd::updateComWithSwap(library(), skyherd::kUserAircraft, skyherd::kCom1StandbySetHz,
                                      skyherd::kCom1Swap, frequency);
  });
}

// Standby comes first in the parameters and is also sent first. No swap is involved, as each
// frequency is set directly.
SKYHERD_API int32_t updateCom1Direct(int32_t standbyFrequency, int32_t activeFrequency) {
  return guarded(SKYHERD_SEND_FAILED,
                 [&] { return skyherd::updateCom1Direct(library(), standbyFrequency, activeFrequency); });
}

// Swaps as well, although the name does not say so: it is updateCom1withSwap with the COM 2
// events.
SKYHERD_API int32_t updateCom2(int32_t frequency) {
  return guarded(SKYHERD_SEND_FAILED, [&] {
    return skyherd::updateComWithSwap(library(), skyherd::kUserAircraft, skyherd::kCom2StandbySetHz,
                                      skyherd::kCom2Swap, frequency);
  });
}

// The code is text, not a number, so that leading zeros count: "0012" is four digits, while "12"
// is refused. Unlike the COM calls, this one takes the object from the caller.
SKYHERD_API int32_t updateXPNDR(int32_t objectId, const char* code, uint8_t altitudeReporting) {
  return guarded(SKYHERD_SEND_FAILED,
                 [&] { return skyherd::updateTransponder(library(), objectId, code, altitudeReporting); });
}

SKYHERD_API int32_t setBaro(int32_t objectId) {
  return event(objectId, skyherd::kBarometric, 1);
}

// --- Getters ---------------------------------------------------------------------------------------

SKYHERD_API OwnAircraftData getAircraftData(void) {
  // The first call normally returns the initial record, since the answer to its own request has
  // yet to be dispatched. An exception gives an empty record, not an error code.
  return guarded(OwnAircraftData{}, [] { return skyherd::getAircraftData(library()); });
}

SKYHERD_API AircraftIdentity getAircraftIdentity(void) {
  return guarded(AircraftIdentity{}, [] { return skyherd::getAircraftIdentity(library()); });
}

// A negative id, an object with no answer yet and an exception all give the same empty record.
SKYHERD_API TrafficData getTrafficData(int32_t objectId) {
  return guarded(TrafficData{}, [&] { return skyherd::getTrafficData(library(), objectId); });
}

SKYHERD_API double getGroundAlt(int32_t objectId) {
  // The -1.0 equals kNoSample in own_aircraft.cpp, so a caller has one marker to test whether the
  // id was negative, no sample has arrived or the call threw. getPlaneAlt uses the same value.
  return guarded(-1.0, [&] { return skyherd::getGroundAlt(library(), objectId); });
}

SKYHERD_API double getPlaneAlt(int32_t objectId) {
  return guarded(-1.0, [&] { return skyherd::getPlaneAlt(library(), objectId); });
}

// --- GSX ---------------------------------------------------------------------------------------------

SKYHERD_API GSXGateData getGSXGateData(void) {
  return guarded(GSXGateData{}, [] { return skyherd::getGSXGateData(library()); });
}

// Besides reading the cache, this call sets up the standing request that keeps it current, so it
// must run once before changes start to arrive.
SKYHERD_API float gsxGetRemoteControl(void) {
  return guarded(0.0f, [] { return skyherd::gsxGetRemoteControl(library()); });
}

// Its standing request delivers once a second, not per visual frame, so the value can lag by about
// that long.
SKYHERD_API float gsxGetPushbackStatus(void) {
  return guarded(0.0f, [] { return skyherd::gsxGetPushbackStatus(library()); });
}

SKYHERD_API float gsxGetStarted(void) {
  return guarded(0.0f, [] { return skyherd::gsxGetStarted(library()); });
}

// Reading clears the flag, so only one poller should call this; a second one would miss requests
// the first has consumed.
SKYHERD_API uint8_t getGSXDisplayToolbar(void) {
  return guarded(uint8_t{0}, [] { return skyherd::takeToolbarRequested(library()); });
}

SKYHERD_API uint8_t gsxGetMenuStateUpdate(void) {
  return guarded(uint8_t{0}, [] { return skyherd::takeMenuStateChanged(library()); });
}

// Sends no request and leaves the changed flag alone. Ask gsxGetMenuStateUpdate first and read the
// state here when it returns 1.
SKYHERD_API int32_t gsxGetMenuState(void) {
  return guarded(0, [] { return library().state.gsxMenuState; });
}

// The write does not touch the cached value, so gsxGetRemoteControl shows the new one only after
// the simulator's answer has been dispatched.
SKYHERD_API int32_t gsxSetRemoteControl(float value) {
  return gsxWrite(skyherd::kDefRemoteControl, value);
}
SKYHERD_API int32_t gsxSetMenuOpen(float value) {
  return gsxWrite(skyherd::kDefMenuOpen, value);
}
SKYHERD_API int32_t gsxSetMenuChoice(float value) {
  return gsxWrite(skyherd::kDefMenuChoice, value);
}

// --- Liveries --------------------------------------------------------------------------------------

SKYHERD_API int32_t enumerateSimObjectsAndLiveries(int32_t requestId) {
  // The old list is emptied before the connection is checked, so even a call that returns
  // SKYHERD_FAILED leaves no liveries behind.
  return guarded(SKYHERD_FAILED, [&] { return skyherd::enumerateLiveries(library(), requestId); });
}

// enumerateLiveries resets this to 0. Keep calling getNextDispatch until it turns 1; before that,
// the livery queries see only a partial list.
SKYHERD_API int32_t isEnumerationComplete(void) {
  return guarded(0, [] { return library().state.enumerationComplete ? 1 : 0; });
}

// The name is lowered before the lookup, so "Blue" is searched as "blue". Only A to Z are folded;
// accented letters must match byte for byte. A null name gives 0.
SKYHERD_API int32_t isLiveryPresent(const char* liveryName) {
  return guarded(0, [&] { return skyherd::isLiveryPresent(library().state, liveryName); });
}

// Counts liveryNames, while dumpInstalledLiveries returns the size of liveryEntries, so the two
// numbers need not agree.
SKYHERD_API int32_t getInstalledLiveryCount(void) {
  return guarded(0, [] { return skyherd::installedLiveryCount(library().state); });
}

// An existing file at the path is overwritten. With an empty list the file is still created and
// the result is 0, which is not a failure.
SKYHERD_API int32_t dumpInstalledLiveries(const char* path) {
  return guarded(SKYHERD_FAILED, [&] { return skyherd::dumpLiveries(library().state, path); });
}

}  // extern "C"

// --- Bound by their C++ names ------------------------------------------------------------------------

SKYHERD_CXX_API int32_t setEngineStartup(int32_t objectId) {
  // Exported under a C++ name, which encodes the parameter types: changing the signature changes
  // the name that callers bind to.
  return event(objectId, skyherd::kEngineAutoStart, 1);
}

// Sets the active frequency with a single event, leaving standby alone and needing no swap.
SKYHERD_CXX_API int32_t updateCom1A380(int32_t frequency) {
  return event(skyherd::kUserAircraftById, skyherd::kCom1ActiveSetHz, static_cast<uint32_t>(frequency));
}

// Differs from updateCom1withSwap only in addressing the aircraft through kUserAircraftById
// instead of kUserAircraft.
SKYHERD_CXX_API int32_t updateCom1MSFS2020(int32_t frequency) {
  return guarded(SKYHERD_SEND_FAILED, [&] {
    return skyherd::updateComWithSwap(library(), skyherd::kUserAircraftById, skyherd::kCom1StandbySetHz,
                                      skyherd::kCom1Swap, frequency);
  });
}

SKYHERD_CXX_API int32_t updateCom2MSFS2020(int32_t frequency) {
  return guarded(SKYHERD_SEND_FAILED, [&] {
    return skyherd::updateComWithSwap(library(), skyherd::kUserAircraftById, skyherd::kCom2StandbySetHz,
                                      skyherd::kCom2Swap, frequency);
  });
}

CSkyherd::CSkyherd() {}
// Assignment ignores its argument and copies nothing; the move form below likewise leaves its
// source untouched.
CSkyherd& CSkyherd::operator=(const CSkyherd& /*other*/) {
  return *this;
}
CSkyherd& CSkyherd::operator=(CSkyherd&& /*other*/) noexcept {
  return *this;
}
int32_t fnSkyherd() {
  return 0;
}
int32_t nSkyherd = 0;
