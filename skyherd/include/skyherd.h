// Skyherd: the client application's own link to the simulator. It creates, moves, animates and
// removes AI aircraft, tunes the user's radios and transponder, reads the user's aircraft, exchanges
// values with the GSX ground-services add-on and lists the installed aircraft liveries.
//
//   if (openSimConnect() != 0) return;                  // no simulator running
//   injectAircraft(7, "Corvane Jet 320", "N123AB", 3000.0, 42.6, -88.4, 90.0, 0.0, 0.0, 180, 0);
//   int32_t object = 0;
//   while (object == 0 && !timedOut()) {                // the caller bounds its own wait
//     getNextDispatch();                                // answers reach the caches only here
//     object = getRegisteredObjectId(7);                // handed out once
//   }
//   updateAircraft(object, 3100.0, 42.61, -88.39, 90.0, 0.0, 0.0, 180.0);
//   removeAircraft(object);
//   closeSimConnect();
//
// Request and cache: an export sends its request and returns at once. Answers wait on the
// connection until getNextDispatch takes them, one message per call, and stores them; getters return
// what is stored, so a fresh value needs a getter call, getNextDispatch until the answer arrived, and
// a second getter call.
//
// Threading: the library has no threads and takes no locks. Make every call, getNextDispatch
// included, from one thread at a time.
//
// Ownership: strings are read during the call only and never kept; records are returned by value
// (the caller provides the space) or read from the caller's pointer during the call. The library
// owns its connection and caches; closeSimConnect releases the connection, the caches live as long
// as the library is loaded and survive closing and reopening.
//
// Results: setters return 0 when everything was sent and 1 when a send failed (no open connection
// included); creation and enumeration calls return 0 or -1; getters always return their cached value
// (zeros before the first answer). What the simulator makes of a request is never reported: a
// refused request simply has no effect.
#ifndef SKYHERD_H
#define SKYHERD_H

// A C header: C's own headers and type names.
// NOLINTBEGIN(modernize-deprecated-headers,modernize-use-using)

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(SKYHERD_BUILDING_LIBRARY)
#define SKYHERD_API __declspec(dllexport)
// The C++ names leave the DLL under the Windows platform compiler's decoration, which the library's
// module-definition file gives them; dllexport would add this compiler's own names beside them.
#define SKYHERD_CXX_API
#else
#define SKYHERD_API __declspec(dllimport)
#define SKYHERD_CXX_API __declspec(dllimport)
#endif
#else
#define SKYHERD_API __attribute__((visibility("default")))
#define SKYHERD_CXX_API SKYHERD_API
#endif

#ifdef __cplusplus
#define SKYHERD_STATIC_ASSERT(condition, message) static_assert(condition, message)
#else
#define SKYHERD_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#endif

// Result codes.
#define SKYHERD_OK 0             // done, or sent
#define SKYHERD_SEND_FAILED 1    // setters: not sent (no connection, bad argument)
#define SKYHERD_FAILED (-1)      // open, close, creation, enumeration: not done
#define SKYHERD_NO_MESSAGE (-1)  // getNextDispatch: nothing taken, or an event or object-data message

// The user's aircraft, as the simulator reports it (176 bytes, the last 4 always 0).
typedef struct OwnAircraftData {
  double latitude;             // degrees
  double longitude;            // degrees
  double indicated_altitude;   // feet, calibrated
  double pressure_altitude;    // feet
  double heading_true;         // degrees
  double heading_magnetic;     // degrees
  double airspeed_indicated;   // knots
  double ground_velocity;      // knots
  double ground_altitude;      // feet
  double com1_active;          // MHz
  double com2_active;          // MHz
  float com1_volume;           //
  float com2_volume;           //
  int32_t com1_status;         //
  int32_t com2_status;         //
  double transponder_code;     // the code as four nibbles
  int32_t transponder_state;   //
  int32_t zulu_time;           // seconds since midnight
  int32_t zulu_day_of_week;    //
  int32_t zulu_day_of_year;    //
  int32_t local_time;          // seconds since midnight
  int32_t camera_state;        //
  int32_t sim_on_ground;       // 1 on the ground
  int32_t wing_span;           // feet
  int32_t engine1_combustion;  // 1 running
  int32_t engine2_combustion;  // 1 running
  double wind_direction;       // degrees
  double wind_velocity;        // knots
  float absolute_time;         // seconds
  uint8_t padding[4];          // always 0
} OwnAircraftData;

// The user's aircraft's ATC identity (356 bytes); every text is NUL-terminated within its field.
typedef struct AircraftIdentity {
  char atc_type[32];
  char atc_id[32];
  int32_t atc_heavy;  // 1 heavy
  char atc_model[32];
  char title[256];
} AircraftIdentity;

// One object's altitudes and speed (24 bytes).
typedef struct TrafficData {
  double ground_altitude;  // feet
  double plane_altitude;   // feet
  double ground_velocity;  // knots
} TrafficData;

// The gate GSX has selected (12 bytes), as GSX's variables hold it.
typedef struct GSXGateData {
  int32_t gate_name;
  int32_t gate_number;
  int32_t gate_suffix;
} GSXGateData;

// An AI aircraft's whole animated state (124 bytes), written as one block.
typedef struct NativeTrafficState {
  float trailing_edge_flaps_left;   // percent
  float trailing_edge_flaps_right;  // percent
  float leading_edge_flaps_left;    // percent
  float leading_edge_flaps_right;   // percent
  float spoilers_left;              // percent
  float spoilers_right;             // percent
  float n1[4];                      // percent, engines 1 to 4
  float n2[4];                      // percent, engines 1 to 4
  float throttle[4];                // percent, engines 1 to 4
  int32_t light_nav;                // 0 or 1
  int32_t light_beacon;             // 0 or 1
  int32_t light_landing;            // 0 or 1
  int32_t light_taxi;               // 0 or 1
  int32_t light_strobe;             // 0 or 1
  int32_t combustion[4];            // 0 or 1, engines 1 to 4
  float jet_thrust[4];              // pounds, engines 1 to 4
} NativeTrafficState;

SKYHERD_STATIC_ASSERT(sizeof(OwnAircraftData) == 176, "OwnAircraftData is 176 bytes");
SKYHERD_STATIC_ASSERT(offsetof(OwnAircraftData, com1_active) == 72, "com1_active at 72");
SKYHERD_STATIC_ASSERT(offsetof(OwnAircraftData, com1_volume) == 88, "com1_volume at 88");
SKYHERD_STATIC_ASSERT(offsetof(OwnAircraftData, com1_status) == 96, "com1_status at 96");
SKYHERD_STATIC_ASSERT(offsetof(OwnAircraftData, transponder_code) == 104, "transponder_code at 104");
SKYHERD_STATIC_ASSERT(offsetof(OwnAircraftData, transponder_state) == 112, "transponder_state at 112");
SKYHERD_STATIC_ASSERT(offsetof(OwnAircraftData, engine2_combustion) == 148, "engine2_combustion at 148");
SKYHERD_STATIC_ASSERT(offsetof(OwnAircraftData, wind_direction) == 152, "wind_direction at 152");
SKYHERD_STATIC_ASSERT(offsetof(OwnAircraftData, absolute_time) == 168, "absolute_time at 168");
SKYHERD_STATIC_ASSERT(offsetof(OwnAircraftData, padding) == 172, "padding at 172");
SKYHERD_STATIC_ASSERT(sizeof(AircraftIdentity) == 356, "AircraftIdentity is 356 bytes");
SKYHERD_STATIC_ASSERT(offsetof(AircraftIdentity, atc_id) == 32, "atc_id at 32");
SKYHERD_STATIC_ASSERT(offsetof(AircraftIdentity, atc_heavy) == 64, "atc_heavy at 64");
SKYHERD_STATIC_ASSERT(offsetof(AircraftIdentity, atc_model) == 68, "atc_model at 68");
SKYHERD_STATIC_ASSERT(offsetof(AircraftIdentity, title) == 100, "title at 100");
SKYHERD_STATIC_ASSERT(sizeof(TrafficData) == 24, "TrafficData is 24 bytes");
SKYHERD_STATIC_ASSERT(offsetof(TrafficData, ground_velocity) == 16, "ground_velocity at 16");
SKYHERD_STATIC_ASSERT(sizeof(GSXGateData) == 12, "GSXGateData is 12 bytes");
SKYHERD_STATIC_ASSERT(offsetof(GSXGateData, gate_suffix) == 8, "gate_suffix at 8");
SKYHERD_STATIC_ASSERT(sizeof(NativeTrafficState) == 124, "NativeTrafficState is 124 bytes");
SKYHERD_STATIC_ASSERT(offsetof(NativeTrafficState, n1) == 24, "n1 at 24");
SKYHERD_STATIC_ASSERT(offsetof(NativeTrafficState, throttle) == 56, "throttle at 56");
SKYHERD_STATIC_ASSERT(offsetof(NativeTrafficState, light_nav) == 72, "light_nav at 72");
SKYHERD_STATIC_ASSERT(offsetof(NativeTrafficState, combustion) == 92, "combustion at 92");
SKYHERD_STATIC_ASSERT(offsetof(NativeTrafficState, jet_thrust) == 108, "jet_thrust at 108");

#ifdef __cplusplus
extern "C" {
#endif

// --- Connection and dispatch ---------------------------------------------------------------------
// 0 once the connection is open and its events and definitions are registered (also when it was
// already open: that connection stays); -1 when no simulator answered.
SKYHERD_API int32_t openSimConnect(void);
// 0 after closing; -1 when no connection was open. The caches keep their contents.
SKYHERD_API int32_t closeSimConnect(void);
// Takes one message and stores what it carries. -1 when nothing was waiting (or no connection) and
// after an event or object-data message; 0 after any other message.
SKYHERD_API int32_t getNextDispatch(void);
// Adds the initial-position definition that updateAircraftGround needs; 0 when sent, -1 otherwise.
SKYHERD_API int32_t registerDataDefinition(void);

// --- AI aircraft: creation and removal -----------------------------------------------------------
// Creations take a request id from 1 to 1000 and return 0 when sent; -1 with nothing sent when there
// is no connection, the request id is outside 1..1000, or a string is null or too long (title and
// livery 255 bytes, tail number 11, airport id 4). The new object's id comes through
// getRegisteredObjectId. Airspeeds below 0 are sent as 0.
SKYHERD_API int32_t injectAircraft(int32_t requestId, const char* title, const char* tailNumber,
                                   double altitude, double latitude, double longitude, double heading,
                                   double pitch, double bank, int32_t airspeed, uint8_t onGround);
SKYHERD_API int32_t injectAircraft2024(int32_t requestId, const char* title, const char* livery,
                                       const char* tailNumber, double altitude, double latitude,
                                       double longitude, double heading, double pitch, double bank,
                                       int32_t airspeed, uint8_t onGround);
SKYHERD_API int32_t injectObject(int32_t requestId, const char* title, double latitude, double longitude,
                                 double heading);
SKYHERD_API int32_t injectStaticAircraft(int32_t requestId, const char* title, const char* tailNumber,
                                         const char* airportId);
// The object id assigned for that creation request, handed out once; 0 when none has arrived (or it
// was taken already, or the request id is outside 1..1000).
SKYHERD_API int32_t getRegisteredObjectId(int32_t requestId);
// 0 when the removal was sent (the object's cached samples are forgotten); 1 when not sent.
SKYHERD_API int32_t removeAircraft(int32_t objectId);

// --- AI aircraft: state control (0 sent, 1 not sent; a negative object id is never sent) --------
SKYHERD_API int32_t setNavLights(int32_t objectId, uint8_t on);
SKYHERD_API int32_t setLandingLights(int32_t objectId, uint8_t on);
SKYHERD_API int32_t setTaxiLights(int32_t objectId, uint8_t on);
SKYHERD_API int32_t setBeaconLights(int32_t objectId, uint8_t on);
SKYHERD_API int32_t setStrobeLights(int32_t objectId, uint8_t on);
SKYHERD_API int32_t setGearUp(int32_t objectId);
SKYHERD_API int32_t setGearDown(int32_t objectId);
SKYHERD_API int32_t setSpoilersOn(int32_t objectId);
SKYHERD_API int32_t setSpoilersOff(int32_t objectId);
SKYHERD_API int32_t setFlaps(int32_t objectId);
SKYHERD_API int32_t retractFlaps(int32_t objectId);
SKYHERD_API int32_t setEngineShutdown(int32_t objectId);
SKYHERD_API int32_t setThrottle10(int32_t objectId);
SKYHERD_API int32_t setThrottle40(int32_t objectId);
SKYHERD_API int32_t setThrottle90(int32_t objectId);
SKYHERD_API int32_t setThrottle100(int32_t objectId);
// The throttle event of the band the percent falls in: 10 or less (negatives too) THROTTLE_10, then
// steps of ten up to above 90 THROTTLE_100.
SKYHERD_API int32_t setThrottle(int32_t objectId, int32_t percent);
// Attitude freeze, then altitude freeze; stops after a failed first send.
SKYHERD_API int32_t setFreezeAIControl(int32_t objectId, uint8_t freeze);
SKYHERD_API int32_t setFreezeAIAltitude(int32_t objectId, uint8_t freeze);
SKYHERD_API int32_t setFreezeAIAttitude(int32_t objectId, uint8_t freeze);

SKYHERD_API int32_t updateAircraft(int32_t objectId, double altitude, double latitude, double longitude,
                                   double heading, double pitch, double bank, double airspeed);
// Places the object on the ground; needs registerDataDefinition on the current connection. The
// airspeed is truncated toward zero, below 0 sent as 0.
SKYHERD_API int32_t updateAircraftGround(int32_t objectId, double latitude, double longitude, double heading,
                                         double airspeed);
SKYHERD_API int32_t updateAircraftGroundAlternate(int32_t objectId, double latitude, double longitude,
                                                  double heading, double airspeed, double altitudeAboveGround,
                                                  double pitch);
SKYHERD_API int32_t updateEngines(int32_t objectId, double n1Engine1, double n1Engine2, double n2Engine1,
                                  double n2Engine2, double throttle1, double throttle2);
// Elevator = second, rudder = first, both ailerons = third.
SKYHERD_API int32_t updateFlightControls(int32_t objectId, float first, float second, float third);
// 1 without sending for a null record.
SKYHERD_API int32_t updateNativeTrafficState(int32_t objectId, const NativeTrafficState* state);
SKYHERD_API int32_t forceGearDown(int32_t objectId);
SKYHERD_API int32_t setReversersOn(int32_t objectId);
SKYHERD_API int32_t forceAltitude(int32_t objectId, double feetAboveGround);
SKYHERD_API int32_t forcePitch(int32_t objectId, double degrees);
SKYHERD_API int32_t setOnGround(int32_t objectId, uint8_t onGround);
// Engines 2 to 4 by number, any other number engine 1; object 0 (the user's aircraft) returns 0
// without sending.
SKYHERD_API int32_t setEngineState(int32_t objectId, int32_t engine, uint8_t running);
// The first 7 bytes of the callsign become the object's ATC id; 1 without sending for null.
SKYHERD_API int32_t setTrafficCallsign(int32_t objectId, const char* callsign);

// --- Own aircraft: radios (frequencies in hertz), transponder, altimeter ------------------------
// The radio setters return 0 when every event was sent, 1 when one was not (a failed first event
// stops the second). A frequency the radio cannot tune has no effect and reports nothing.
// COM 1 standby, then swapped to active, on the user's aircraft (object 0).
SKYHERD_API int32_t updateCom1withSwap(int32_t frequency);
// COM 1 standby, then COM 1 active, without swapping, on object 0.
SKYHERD_API int32_t updateCom1Direct(int32_t standbyFrequency, int32_t activeFrequency);
// COM 2 standby, then swapped to active, on object 0.
SKYHERD_API int32_t updateCom2(int32_t frequency);
// code: exactly four digits 0 to 9, not "0000"; 1 without sending otherwise.
SKYHERD_API int32_t updateXPNDR(int32_t objectId, const char* code, uint8_t altitudeReporting);
SKYHERD_API int32_t setBaro(int32_t objectId);

// --- Own aircraft and AI objects: getters (each sends its request, returns the cached value) ----
// Zeros before the first answer.
SKYHERD_API OwnAircraftData getAircraftData(void);
SKYHERD_API AircraftIdentity getAircraftIdentity(void);
// Zeros for an object that never answered (or a negative id).
SKYHERD_API TrafficData getTrafficData(int32_t objectId);
// Feet; -1.0 for an object that never answered (or a negative id).
SKYHERD_API double getGroundAlt(int32_t objectId);
SKYHERD_API double getPlaneAlt(int32_t objectId);

// --- GSX ground services ----------------------------------------------------------------------------
SKYHERD_API GSXGateData getGSXGateData(void);
SKYHERD_API float gsxGetRemoteControl(void);
SKYHERD_API float gsxGetPushbackStatus(void);
SKYHERD_API float gsxGetStarted(void);
// 1 once for any number of EXTERNAL_SYSTEM_SET events since the last call; else 0.
SKYHERD_API uint8_t getGSXDisplayToolbar(void);
// 1 once for any number of EXTERNAL_SYSTEM_TOGGLE events since the last call, and on the first call
// after loading; else 0.
SKYHERD_API uint8_t gsxGetMenuStateUpdate(void);
// The data word of the latest EXTERNAL_SYSTEM_TOGGLE event; 0 before any.
SKYHERD_API int32_t gsxGetMenuState(void);
SKYHERD_API int32_t gsxSetRemoteControl(float value);
SKYHERD_API int32_t gsxSetMenuOpen(float value);
SKYHERD_API int32_t gsxSetMenuChoice(float value);

// --- Liveries -------------------------------------------------------------------------------------
// Empties the list and asks for it anew; 0 when sent, -1 when not (the list stays empty).
SKYHERD_API int32_t enumerateSimObjectsAndLiveries(int32_t requestId);
// 1 once the last part of the list has arrived; else 0.
SKYHERD_API int32_t isEnumerationComplete(void);
// 1 when a livery of that name is installed, compared without regard to the case of A to Z; 0 when
// not, or for null.
SKYHERD_API int32_t isLiveryPresent(const char* liveryName);
// Distinct livery names, ignoring the case of A to Z.
SKYHERD_API int32_t getInstalledLiveryCount(void);
// Writes "title|livery" CR LF per received entry; the number of lines, or -1 for a null path or a
// file that cannot be opened.
SKYHERD_API int32_t dumpInstalledLiveries(const char* path);

#ifdef __cplusplus
}  // extern "C"

// These four are bound by their C++ names; 0 sent, 1 not, like their neighbours above.
// ENGINE_AUTO_START to the object.
SKYHERD_CXX_API int32_t setEngineStartup(int32_t objectId);
// COM 1 active only, on the user's aircraft by its own id (object 1).
SKYHERD_CXX_API int32_t updateCom1A380(int32_t frequency);
// As updateCom1withSwap, on object 1.
SKYHERD_CXX_API int32_t updateCom1MSFS2020(int32_t frequency);
// As updateCom2, on object 1.
SKYHERD_CXX_API int32_t updateCom2MSFS2020(int32_t frequency);

// Kept for binary compatibility with earlier builds; nothing relies on them.
class SKYHERD_CXX_API CSkyherd {
 public:
  CSkyherd();
  CSkyherd(const CSkyherd&) = default;
  CSkyherd& operator=(const CSkyherd& other);
  CSkyherd& operator=(CSkyherd&& other) noexcept;
};
SKYHERD_CXX_API int32_t fnSkyherd();
extern SKYHERD_CXX_API int32_t nSkyherd;
#endif  // __cplusplus

// NOLINTEND(modernize-deprecated-headers,modernize-use-using)

#endif  // SKYHERD_H
