/*
 * Holds the datum tables that describe, variable by variable, the blocks exchanged with the
 * simulator, and lists them with their ids for Connection to register. Connection::addDefinition
 * walks a table from top to bottom, so the row order fixes the byte layout that the writers in
 * ai_control.cpp fill and the dispatcher in dispatch.cpp copies out. Changing a row therefore
 * means changing the matching array, struct or offset as well. The assertions compare total sizes
 * at compile time, and the initial position is kept out of the registered list because it is added
 * on request.
 */
#include "catalogue.h"

#include "skyherd.h"

namespace skyherd {
namespace {

// Integers and floats take 4 bytes in a block and doubles 8, as datumSize counts them. A type that
// datumSize does not list counts as 0, so a table using a new one would be measured too small
// until it is added there.
constexpr SIMCONNECT_DATATYPE kInt32 = SIMCONNECT_DATATYPE_INT32;
constexpr SIMCONNECT_DATATYPE kFloat32 = SIMCONNECT_DATATYPE_FLOAT32;
constexpr SIMCONNECT_DATATYPE kFloat64 = SIMCONNECT_DATATYPE_FLOAT64;

// One datum carries the whole SIMCONNECT_DATA_INITPOSITION struct. Connection::addInitialPosition
// registers just the first element, so a second row here would not reach the simulator.
constexpr Datum kInitialPosition[] = {{"Initial Position", nullptr, SIMCONNECT_DATATYPE_INITPOSITION}};

// Right comes before left. forceGearDown writes the same value to the three slots, but a writer
// with differing values must keep this order.
constexpr Datum kGear[] = {
    {"GEAR RIGHT POSITION", "percent over 100", kFloat32},
    {"GEAR LEFT POSITION", "percent over 100", kFloat32},
    {"GEAR CENTER POSITION", "percent over 100", kFloat32},
};

// Floats, not doubles: updateFlightControls sends four of them, 16 bytes in total.
constexpr Datum kFlightControls[] = {
    {"ELEVATOR DEFLECTION", "degrees", kFloat32},
    {"RUDDER DEFLECTION", "degrees", kFloat32},
    {"AILERON LEFT DEFLECTION", "degrees", kFloat32},
    {"AILERON RIGHT DEFLECTION", "degrees", kFloat32},
};

// Filled by updateAircraft from a MotionState. The altitude here is PLANE ALTITUDE, not the height
// above ground used by kGroundAlternate.
constexpr Datum kPosition[] = {
    {"PLANE LATITUDE", "degrees", kFloat64},      {"PLANE LONGITUDE", "degrees", kFloat64},
    {"PLANE ALTITUDE", "feet", kFloat64},         {"PLANE BANK DEGREES", "degrees", kFloat64},
    {"PLANE PITCH DEGREES", "degrees", kFloat64}, {"PLANE HEADING DEGREES TRUE", "degrees", kFloat64},
    {"AIRSPEED INDICATED", "knots", kFloat64},
};

// Places an aircraft by its height above ground and has no bank. Compared with kPosition, heading
// and airspeed move ahead of height and pitch, so the two blocks are not interchangeable.
constexpr Datum kGroundAlternate[] = {
    {"PLANE LATITUDE", "degrees", kFloat64},
    {"PLANE LONGITUDE", "degrees", kFloat64},
    {"PLANE HEADING DEGREES TRUE", "degrees", kFloat64},
    {"AIRSPEED INDICATED", "knots", kFloat64},
    {"PLANE ALT ABOVE GROUND", "feet", kFloat64},
    {"PLANE PITCH DEGREES", "degrees", kFloat64},
};

// Covers engines 1 and 2 in doubles. kNativeTrafficState sets the same variables for four engines
// in floats, so values cannot be copied between the two blocks byte for byte.
constexpr Datum kEngines[] = {
    {"TURB ENG N1:1", "percent", kFloat64},
    {"TURB ENG N1:2", "percent", kFloat64},
    {"TURB ENG N2:1", "percent", kFloat64},
    {"TURB ENG N2:2", "percent", kFloat64},
    {"GENERAL ENG THROTTLE LEVER POSITION:1", "percent", kFloat64},
    {"GENERAL ENG THROTTLE LEVER POSITION:2", "percent", kFloat64},
};

// Each engine has a definition of its own, so setEngineState can switch one without writing a
// value for the others.
constexpr Datum kCombustion1[] = {{"GENERAL ENG COMBUSTION:1", "Bool", kInt32}};
constexpr Datum kCombustion2[] = {{"GENERAL ENG COMBUSTION:2", "Bool", kInt32}};
constexpr Datum kCombustion3[] = {{"GENERAL ENG COMBUSTION:3", "Bool", kInt32}};
constexpr Datum kCombustion4[] = {{"GENERAL ENG COMBUSTION:4", "Bool", kInt32}};
constexpr Datum kReverser[] = {{"TURB ENG JET THRUST:1", "pounds", kFloat32}};

// Mirrors NativeTrafficState field by field, since updateNativeTrafficState hands over the struct
// as it is. The 31 datums take 4 bytes each, 124 in total, which leaves no gaps between fields.
// The switches are 32-bit integers and the rest floats; exchanging an integer row with a float row
// would keep the size but corrupt both values.
constexpr Datum kNativeTrafficState[] = {
    {"TRAILING EDGE FLAPS LEFT PERCENT", "percent", kFloat32},
    {"TRAILING EDGE FLAPS RIGHT PERCENT", "percent", kFloat32},
    {"LEADING EDGE FLAPS LEFT PERCENT", "percent", kFloat32},
    {"LEADING EDGE FLAPS RIGHT PERCENT", "percent", kFloat32},
    {"SPOILERS LEFT POSITION", "percent", kFloat32},
    {"SPOILERS RIGHT POSITION", "percent", kFloat32},
    {"TURB ENG N1:1", "percent", kFloat32},
    {"TURB ENG N1:2", "percent", kFloat32},
    {"TURB ENG N1:3", "percent", kFloat32},
    {"TURB ENG N1:4", "percent", kFloat32},
    {"TURB ENG N2:1", "percent", kFloat32},
    {"TURB ENG N2:2", "percent", kFloat32},
    {"TURB ENG N2:3", "percent", kFloat32},
    {"TURB ENG N2:4", "percent", kFloat32},
    {"GENERAL ENG THROTTLE LEVER POSITION:1", "percent", kFloat32},
    {"GENERAL ENG THROTTLE LEVER POSITION:2", "percent", kFloat32},
    {"GENERAL ENG THROTTLE LEVER POSITION:3", "percent", kFloat32},
    {"GENERAL ENG THROTTLE LEVER POSITION:4", "percent", kFloat32},
    {"LIGHT NAV", "Bool", kInt32},
    {"LIGHT BEACON", "Bool", kInt32},
    {"LIGHT LANDING", "Bool", kInt32},
    {"LIGHT TAXI", "Bool", kInt32},
    {"LIGHT STROBE", "Bool", kInt32},
    {"GENERAL ENG COMBUSTION:1", "Bool", kInt32},
    {"GENERAL ENG COMBUSTION:2", "Bool", kInt32},
    {"GENERAL ENG COMBUSTION:3", "Bool", kInt32},
    {"GENERAL ENG COMBUSTION:4", "Bool", kInt32},
    {"TURB ENG JET THRUST:1", "pounds", kFloat32},
    {"TURB ENG JET THRUST:2", "pounds", kFloat32},
    {"TURB ENG JET THRUST:3", "pounds", kFloat32},
    {"TURB ENG JET THRUST:4", "pounds", kFloat32},
};

constexpr Datum kOnGround[] = {{"SIM ON GROUND", "Bool", kInt32}};
constexpr Datum kAltitudeAboveGround[] = {{"PLANE ALT ABOVE GROUND", "feet", kFloat64}};
constexpr Datum kPitch[] = {{"PLANE PITCH DEGREES", "degrees", kFloat64}};
// Both values are integers here, while kOwnAircraft asks for the same transponder code as a
// double. The type belongs to the definition, so the two need not agree.
constexpr Datum kTransponder[] = {{"TRANSPONDER CODE:1", "", kInt32}, {"TRANSPONDER STATE:1", "", kInt32}};

// Copied in one piece into OwnAircraftData. It holds 14 doubles and 15 four-byte values, 112 + 60
// = 172 bytes. The four-byte rows stand in even runs before a double follows, so the transponder
// code starts at 104 and the wind direction at 152, both multiples of 8. Inserting a single
// four-byte row ahead of them would make the compiler pad the struct where the block has no gap.
constexpr Datum kOwnAircraft[] = {
    {"PLANE LATITUDE", "degrees", kFloat64},
    {"PLANE LONGITUDE", "degrees", kFloat64},
    {"INDICATED ALTITUDE CALIBRATED", "feet", kFloat64},
    {"PRESSURE ALTITUDE", "feet", kFloat64},
    {"PLANE HEADING DEGREES TRUE", "degrees", kFloat64},
    {"PLANE HEADING DEGREES MAGNETIC", "degrees", kFloat64},
    {"AIRSPEED INDICATED", "knots", kFloat64},
    {"GROUND VELOCITY", "knots", kFloat64},
    {"GROUND ALTITUDE", "feet", kFloat64},
    {"COM ACTIVE FREQUENCY:1", "Mhz", kFloat64},
    {"COM ACTIVE FREQUENCY:2", "Mhz", kFloat64},
    {"COM VOLUME:1", "", kFloat32},
    {"COM VOLUME:2", "", kFloat32},
    {"COM STATUS:1", "", kInt32},
    {"COM STATUS:2", "", kInt32},
    {"TRANSPONDER CODE:1", "", kFloat64},
    {"TRANSPONDER STATE:1", "", kInt32},
    {"ZULU TIME", "seconds", kInt32},
    {"ZULU DAY OF WEEK", "number", kInt32},
    {"ZULU DAY OF YEAR", "number", kInt32},
    {"LOCAL TIME", "seconds", kInt32},
    {"CAMERA STATE", "", kInt32},
    {"SIM ON GROUND", "", kInt32},
    {"WING SPAN", "", kInt32},
    {"GENERAL ENG COMBUSTION:1", "Bool", kInt32},
    {"GENERAL ENG COMBUSTION:2", "Bool", kInt32},
    {"AMBIENT WIND DIRECTION", "degrees", kFloat64},
    {"AMBIENT WIND VELOCITY", "knots", kFloat64},
    {"ABSOLUTE TIME", "seconds", kFloat32},
};

// Read as a whole TrafficData of 24 bytes and stored under the object id that came with the
// message.
constexpr Datum kTraffic[] = {
    {"GROUND ALTITUDE", "feet", kFloat64},
    {"PLANE ALTITUDE", "feet", kFloat64},
    {"GROUND VELOCITY", "knots", kFloat64},
};

// One double, which the dispatcher reads from the start of the payload, as it does for
// kPlaneAltitude.
constexpr Datum kGroundClearance[] = {{"PLANE ALT ABOVE GROUND MINUS CG", "feet", kFloat64}};
constexpr Datum kPlaneAltitude[] = {{"PLANE ALTITUDE", "feet", kFloat64}};
// The 8-byte form used for writing the ATC id; kIdentity reads the same variable into a 32-byte
// field.
constexpr Datum kCallsign[] = {{"ATC ID", "", SIMCONNECT_DATATYPE_STRING8}};

// The rows start at 0, 32, 64, 68 and 100 and end at 356. storeIdentity in dispatch.cpp repeats
// these offsets as constants, so a change here must be made there too.
constexpr Datum kIdentity[] = {
    {"ATC TYPE", "", SIMCONNECT_DATATYPE_STRING32},
    {"ATC ID", "", SIMCONNECT_DATATYPE_STRING32},
    {"ATC HEAVY", "Bool", kInt32},
    {"ATC MODEL", "", SIMCONNECT_DATATYPE_STRING32},
    {"TITLE", "", SIMCONNECT_DATATYPE_STRING256},
};

// Three integers, 12 bytes, received as one GSXGateData. The L: prefix marks local variables,
// which an add-on defines, rather than built-in simulator variables.
constexpr Datum kGate[] = {
    {"L:FSDT_GSX_SetGate_Name", "", kInt32},
    {"L:FSDT_GSX_SetGate_Number", "", kInt32},
    {"L:FSDT_GSX_SetGate_Suffix", "", kInt32},
};

// A single float, as in the four tables below it that also read GSX variables. The dispatcher
// recognises remote control, pushback status and started by definition id and takes the first 4
// payload bytes.
constexpr Datum kRemoteControl[] = {{"L:FSDT_GSX_SET_REMOTECONTROL", "number", kFloat32}};
constexpr Datum kPushbackStatus[] = {{"L:FSDT_GSX_PUSHBACK_STATUS", "", kFloat32}};
constexpr Datum kStarted[] = {{"L:FSDT_GSX_COUATL_STARTED", "number", kFloat32}};
constexpr Datum kMenuOpen[] = {{"L:FSDT_GSX_MENU_OPEN", "number", kFloat32}};
constexpr Datum kMenuChoice[] = {{"L:FSDT_GSX_MENU_CHOICE", "number", kFloat32}};
constexpr Datum kAssignedParking[] = {{"AI TRAFFIC ASSIGNED PARKING", "", SIMCONNECT_DATATYPE_STRING64}};

// The records the dispatcher and the writers copy byte for byte must match their definitions.
static_assert(blockSize(kInitialPosition) == 56);
// These checks see the total alone: swapping two rows of equal size still compiles and would send
// values to the wrong variables.
static_assert(blockSize(kGear) == 12);
static_assert(blockSize(kFlightControls) == 16);
static_assert(blockSize(kPosition) == 56);
static_assert(blockSize(kGroundAlternate) == 48);
static_assert(blockSize(kEngines) == 48);
// Compared with the struct itself, so a field added on one side alone stops the build.
static_assert(blockSize(kNativeTrafficState) == sizeof(NativeTrafficState));
static_assert(blockSize(kTransponder) == 8);
// The struct ends in padding that the simulator does not send, hence the subtraction. The
// dispatcher copies up to the same point.
static_assert(blockSize(kOwnAircraft) == sizeof(OwnAircraftData) - sizeof(OwnAircraftData::padding));
static_assert(blockSize(kTraffic) == sizeof(TrafficData));
static_assert(blockSize(kCallsign) == 8);
// storeIdentity relies on this equality: a payload as long as the struct is known to reach the
// last offset it reads.
static_assert(blockSize(kIdentity) == sizeof(AircraftIdentity));
static_assert(blockSize(kGate) == sizeof(GSXGateData));
static_assert(blockSize(kAssignedParking) == 64);

// In the order a new connection adds them.
constexpr DataDefinition kRegistered[] = {
    {kDefCombustion1, kCombustion1},
    {kDefCombustion1 + 1, kCombustion2},
    {kDefCombustion1 + 2, kCombustion3},
    {kDefCombustion1 + 3, kCombustion4},
    {kDefGear, kGear},
    {kDefFlightControls, kFlightControls},
    {kDefPosition, kPosition},
    {kDefOwnAircraft, kOwnAircraft},
    {kDefTraffic, kTraffic},
    {kDefGroundAlternate, kGroundAlternate},
    {kDefEngines, kEngines},
    {kDefTransponder, kTransponder},
    {kDefAssignedParking, kAssignedParking},
    {kDefReverser, kReverser},
    {kDefOnGround, kOnGround},
    {kDefNativeTrafficState, kNativeTrafficState},
    {kDefAltitudeAboveGround, kAltitudeAboveGround},
    {kDefPitch, kPitch},
    {kDefGroundClearance, kGroundClearance},
    {kDefPlaneAltitude, kPlaneAltitude},
    {kDefCallsign, kCallsign},
    {kDefIdentity, kIdentity},
    {kDefGate, kGate},
    {kDefStarted, kStarted},
    {kDefMenuOpen, kMenuOpen},
    {kDefMenuChoice, kMenuChoice},
    {kDefRemoteControl, kRemoteControl},
    {kDefPushbackStatus, kPushbackStatus},
};

// Kept apart from kRegistered so that open() does not add it. Adding it in both places would put
// two datums into one definition.
constexpr DataDefinition kInitialPositionDefinition = {kDefInitialPosition, kInitialPosition};

}  // namespace

// The span refers to a constant array with static storage, so it stays valid for the whole run and
// callers need not copy it.
std::span<const DataDefinition> registeredDefinitions() {
  return kRegistered;
}

const DataDefinition& initialPositionDefinition() {
  return kInitialPositionDefinition;
}

}  // namespace skyherd
