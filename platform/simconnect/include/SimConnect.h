// SimConnect client API of the simulator stand-in: open a connection to a simulator host, register
// data and facility definitions, send requests and events, and take the answers one message at a
// time. Callers include simconnect_api.h, which stands for this header or the simulator SDK's; this
// one declares only names the SDK has, with the SDK's types and values.
//
//   HANDLE sim = nullptr;
//   if (FAILED(SimConnect_Open(&sim, "Example", nullptr, 0, nullptr, 0))) return;  // no simulator
//   SimConnect_AddToDataDefinition(sim, 1, "PLANE ALTITUDE", "feet", SIMCONNECT_DATATYPE_FLOAT64);
//   SimConnect_RequestDataOnSimObject(sim, 7, 1, SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_SECOND);
//   SIMCONNECT_RECV* msg = nullptr;
//   DWORD size = 0;
//   while (SUCCEEDED(SimConnect_GetNextDispatch(sim, &msg, &size))) {
//     if (msg->dwID == SIMCONNECT_RECV_ID_SIMOBJECT_DATA) {
//       auto* data = static_cast<SIMCONNECT_RECV_SIMOBJECT_DATA*>(msg);
//       double feet;
//       std::memcpy(&feet, &data->dwData, sizeof feet);  // payload starts at byte 40
//     }
//   }
//   SimConnect_Close(sim);
//
// Where the simulator is: the environment variable SIMCONNECT_HOST ("127.0.0.1:PORT"), read by every
// SimConnect_Open; when unset, 127.0.0.1:50301 (simconnect::kDefaultPort). Only loopback addresses are
// used. The string field sizes and other limits of this library are in simconnect_limits.h.
//
// Calls: every call sends its request and returns at once. A failure result comes only from the call
// itself: null, unknown or closed handle (E_HANDLE), a connection that is gone (simconnect::
// kStatusPipeDisconnected after the simulator's quit message, kStatusPipeBroken without one; both in
// simconnect_limits.h), or an argument that cannot be sent, such as a string longer than its field
// (E_INVALIDARG). What the simulator makes
// of a request arrives later as a SIMCONNECT_RECV_EXCEPTION naming the call by its send id
// (SimConnect_GetLastSentPacketID).
//
// Threading: any number of connections may be open at once. One handle is used by one thread at a
// time; different handles may be used from different threads. The library starts no threads.
//
// Ownership: the handle belongs to the caller until SimConnect_Close. The message pointer handed out
// by SimConnect_GetNextDispatch belongs to the library and stays valid until the next call of any
// function on that handle (or its close); copy what you need before calling again.
//
// Numbers and layouts: result 0 is success, every negative result a failure. Messages are packed
// little-endian structures whose byte offsets are fixed (checked by static_assert below); every
// message starts with dwSize, dwVersion and dwID.
#ifndef SIMCONNECT_H
#define SIMCONNECT_H

#ifndef __cplusplus
#error "SimConnect.h is a C++ header (its messages derive from SIMCONNECT_RECV)"
#endif

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
// The basic types are the platform's own, so this header can meet <windows.h> in one translation unit
// (define NOMINMAX first, or include simconnect_api.h, which does).
#include <windows.h>
#if defined(SIMCONNECT_BUILDING_LIBRARY)
#define SIMCONNECT_API __declspec(dllexport)
#else
#define SIMCONNECT_API __declspec(dllimport)
#endif
#else
#define SIMCONNECT_API __attribute__((visibility("default")))
// The simulator's own header spells its types this way; ours keeps its shape.
// NOLINTBEGIN(modernize-use-using)
typedef std::int32_t HRESULT;
typedef std::uint32_t DWORD;
typedef std::int32_t BOOL;
typedef void* HANDLE;
typedef void* HWND;
// NOLINTEND(modernize-use-using)
#endif

// Result codes.
#ifndef S_OK
#define S_OK 0  // success
#endif
#ifndef E_FAIL
#define E_FAIL (-0x7FFFBFFB)  // 0x80004005: not connected, or no message waiting
#endif
#ifndef E_INVALIDARG
#define E_INVALIDARG (-0x7FF8FFA9)  // 0x80070057: an argument cannot be sent (too long, null, too big)
#endif
#ifndef E_HANDLE
#define E_HANDLE (-0x7FF8FFFA)  // 0x80070006: null, unknown or closed handle
#endif
#ifndef SUCCEEDED
#define SUCCEEDED(hr) ((hr) >= 0)
#endif
#ifndef FAILED
#define FAILED(hr) ((hr) < 0)
#endif

// Ids and flags are plain words; the kinds below are enumerations, so an integer passed where the API
// takes one fails to compile here as it does against the simulator's SDK.
// NOLINTBEGIN(modernize-use-using)
typedef DWORD SIMCONNECT_DATA_REQUEST_FLAG;
typedef DWORD SIMCONNECT_DATA_SET_FLAG;
typedef DWORD SIMCONNECT_EVENT_FLAG;
typedef DWORD SIMCONNECT_DATA_DEFINITION_ID;
typedef DWORD SIMCONNECT_DATA_REQUEST_ID;
typedef DWORD SIMCONNECT_OBJECT_ID;
typedef DWORD SIMCONNECT_CLIENT_EVENT_ID;
typedef DWORD SIMCONNECT_NOTIFICATION_GROUP_ID;
// NOLINTEND(modernize-use-using)

// "No id" for datum ids, event groups and exception indexes.
inline constexpr DWORD SIMCONNECT_UNUSED = 0xFFFFFFFFu;
// Object id 0 names the user's aircraft in every request; its own id is 1.
inline constexpr DWORD SIMCONNECT_OBJECT_ID_USER = 0;
inline constexpr DWORD SIMCONNECT_UNKNOWN_SENDID = 0;
inline constexpr DWORD SIMCONNECT_UNKNOWN_INDEX = 0xFFFFFFFFu;

// The shape of the simulator's own header: unscoped enumerations without a fixed underlying type.
// NOLINTBEGIN(performance-enum-size)

// Message kinds (SIMCONNECT_RECV::dwID).
enum SIMCONNECT_RECV_ID {
  SIMCONNECT_RECV_ID_NULL = 0,
  SIMCONNECT_RECV_ID_EXCEPTION = 1,
  SIMCONNECT_RECV_ID_OPEN = 2,
  SIMCONNECT_RECV_ID_QUIT = 3,
  SIMCONNECT_RECV_ID_EVENT = 4,
  SIMCONNECT_RECV_ID_SIMOBJECT_DATA = 8,
  SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE = 9,
  SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID = 12,
  SIMCONNECT_RECV_ID_EVENT_EX1 = 27,  // an event sent with five data words
  SIMCONNECT_RECV_ID_FACILITY_DATA = 28,
  SIMCONNECT_RECV_ID_FACILITY_DATA_END = 29,
  SIMCONNECT_RECV_ID_ENUMERATE_SIMOBJECT_AND_LIVERY_LIST = 38,
};

// Datum types of SimConnect_AddToDataDefinition; strings are NUL-padded fields of that size.
enum SIMCONNECT_DATATYPE {
  SIMCONNECT_DATATYPE_INVALID = 0,
  SIMCONNECT_DATATYPE_INT32 = 1,
  SIMCONNECT_DATATYPE_INT64 = 2,
  SIMCONNECT_DATATYPE_FLOAT32 = 3,
  SIMCONNECT_DATATYPE_FLOAT64 = 4,
  SIMCONNECT_DATATYPE_STRING8 = 5,
  SIMCONNECT_DATATYPE_STRING32 = 6,
  SIMCONNECT_DATATYPE_STRING64 = 7,
  SIMCONNECT_DATATYPE_STRING128 = 8,
  SIMCONNECT_DATATYPE_STRING256 = 9,
  SIMCONNECT_DATATYPE_STRING260 = 10,
  SIMCONNECT_DATATYPE_INITPOSITION = 12,  // SIMCONNECT_DATA_INITPOSITION, 56 bytes
};

// Request periods.
enum SIMCONNECT_PERIOD {
  SIMCONNECT_PERIOD_NEVER = 0,  // cancels the request with that id
  SIMCONNECT_PERIOD_ONCE = 1,
  SIMCONNECT_PERIOD_VISUAL_FRAME = 2,
  SIMCONNECT_PERIOD_SIM_FRAME = 3,
  SIMCONNECT_PERIOD_SECOND = 4,
};

// Simulation object types of SimConnect_EnumerateSimObjectsAndLiveries.
enum SIMCONNECT_SIMOBJECT_TYPE {
  SIMCONNECT_SIMOBJECT_TYPE_USER = 0,
  SIMCONNECT_SIMOBJECT_TYPE_ALL = 1,
  SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT = 2,
  SIMCONNECT_SIMOBJECT_TYPE_HELICOPTER = 3,
  SIMCONNECT_SIMOBJECT_TYPE_BOAT = 4,
  SIMCONNECT_SIMOBJECT_TYPE_GROUND = 5,
};

// Facility record types (SIMCONNECT_RECV_FACILITY_DATA::Type): the block that opened the record.
enum SIMCONNECT_FACILITY_DATA_TYPE {
  SIMCONNECT_FACILITY_DATA_AIRPORT = 0,
  SIMCONNECT_FACILITY_DATA_RUNWAY = 1,
  SIMCONNECT_FACILITY_DATA_START = 2,
  SIMCONNECT_FACILITY_DATA_FREQUENCY = 3,
  SIMCONNECT_FACILITY_DATA_HELIPAD = 4,
  SIMCONNECT_FACILITY_DATA_APPROACH = 5,
  SIMCONNECT_FACILITY_DATA_APPROACH_TRANSITION = 6,
  SIMCONNECT_FACILITY_DATA_APPROACH_LEG = 7,
  SIMCONNECT_FACILITY_DATA_FINAL_APPROACH_LEG = 8,
  SIMCONNECT_FACILITY_DATA_MISSED_APPROACH_LEG = 9,
  SIMCONNECT_FACILITY_DATA_DEPARTURE = 10,
  SIMCONNECT_FACILITY_DATA_ARRIVAL = 11,
  SIMCONNECT_FACILITY_DATA_RUNWAY_TRANSITION = 12,
  SIMCONNECT_FACILITY_DATA_ENROUTE_TRANSITION = 13,
  SIMCONNECT_FACILITY_DATA_TAXI_POINT = 14,
  SIMCONNECT_FACILITY_DATA_TAXI_PARKING = 15,
  SIMCONNECT_FACILITY_DATA_TAXI_PATH = 16,
  SIMCONNECT_FACILITY_DATA_TAXI_NAME = 17,
  SIMCONNECT_FACILITY_DATA_PAVEMENT = 23,  // the six pavement blocks of a runway
  SIMCONNECT_FACILITY_DATA_TAXI_PARKING_AIRLINE = 28,
};

// Exception codes (SIMCONNECT_RECV_EXCEPTION::dwException), numbered as a real simulator numbers
// them; dwIndex names the offending argument (1 = the first after the handle), or is
// SIMCONNECT_UNKNOWN_INDEX for a malformed request. The stand-in sends only the commented ones.
enum SIMCONNECT_EXCEPTION {
  SIMCONNECT_EXCEPTION_NONE = 0,
  SIMCONNECT_EXCEPTION_ERROR = 1,            // malformed or truncated request
  SIMCONNECT_EXCEPTION_SIZE_MISMATCH = 2,    // block size differs from the definition
  SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID = 3,  // unknown definition, event, request or object id
  SIMCONNECT_EXCEPTION_UNOPENED = 4,         // request before the connection opened
  SIMCONNECT_EXCEPTION_VERSION_MISMATCH = 5,
  SIMCONNECT_EXCEPTION_TOO_MANY_GROUPS = 6,
  SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED = 7,  // unknown variable, event or field; unit unknown or unfit
  SIMCONNECT_EXCEPTION_TOO_MANY_EVENT_NAMES = 8,
  SIMCONNECT_EXCEPTION_EVENT_ID_DUPLICATE = 9,  // client event mapped twice
  SIMCONNECT_EXCEPTION_TOO_MANY_MAPS = 10,
  SIMCONNECT_EXCEPTION_TOO_MANY_OBJECTS = 11,
  SIMCONNECT_EXCEPTION_TOO_MANY_REQUESTS = 12,  // per-client request limit reached
  SIMCONNECT_EXCEPTION_WEATHER_INVALID_PORT = 13,
  SIMCONNECT_EXCEPTION_WEATHER_INVALID_METAR = 14,
  SIMCONNECT_EXCEPTION_WEATHER_UNABLE_TO_GET_OBSERVATION = 15,
  SIMCONNECT_EXCEPTION_WEATHER_UNABLE_TO_CREATE_STATION = 16,
  SIMCONNECT_EXCEPTION_WEATHER_UNABLE_TO_REMOVE_STATION = 17,
  SIMCONNECT_EXCEPTION_INVALID_DATA_TYPE = 18,  // datum type unknown or unfit for the variable
  SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE = 19,
  SIMCONNECT_EXCEPTION_DATA_ERROR = 20,  // datum refused (read-only); dwIndex: its position
  SIMCONNECT_EXCEPTION_INVALID_ARRAY = 21,
  SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED = 22,  // unknown title, livery, airport, no parking
  SIMCONNECT_EXCEPTION_LOAD_FLIGHTPLAN_FAILED = 23,
  SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE = 24,
  SIMCONNECT_EXCEPTION_ILLEGAL_OPERATION = 25,
  SIMCONNECT_EXCEPTION_ALREADY_SUBSCRIBED = 26,
  SIMCONNECT_EXCEPTION_INVALID_ENUM = 27,      // period, object type or flag out of range
  SIMCONNECT_EXCEPTION_DEFINITION_ERROR = 28,  // definition refused earlier or malformed
  SIMCONNECT_EXCEPTION_DUPLICATE_ID = 29,
  SIMCONNECT_EXCEPTION_DATUM_ID = 30,
  SIMCONNECT_EXCEPTION_OUT_OF_BOUNDS = 31,
  SIMCONNECT_EXCEPTION_ALREADY_CREATED = 32,
  SIMCONNECT_EXCEPTION_OBJECT_OUTSIDE_REALITY_BUBBLE = 33,
  SIMCONNECT_EXCEPTION_OBJECT_CONTAINER = 34,
  SIMCONNECT_EXCEPTION_OBJECT_AI = 35,
  SIMCONNECT_EXCEPTION_OBJECT_ATC = 36,
  SIMCONNECT_EXCEPTION_OBJECT_SCHEDULE = 37,
  SIMCONNECT_EXCEPTION_JETWAY_DATA = 38,
  SIMCONNECT_EXCEPTION_ACTION_NOT_FOUND = 39,
  SIMCONNECT_EXCEPTION_NOT_AN_ACTION = 40,
  SIMCONNECT_EXCEPTION_INCORRECT_ACTION_PARAMS = 41,
  SIMCONNECT_EXCEPTION_GET_INPUT_EVENT_FAILED = 42,
  SIMCONNECT_EXCEPTION_SET_INPUT_EVENT_FAILED = 43,
  SIMCONNECT_EXCEPTION_INTERNAL = 44,
};

// NOLINTEND(performance-enum-size)

// Request flags.
inline constexpr DWORD SIMCONNECT_DATA_REQUEST_FLAG_DEFAULT = 0;
inline constexpr DWORD SIMCONNECT_DATA_REQUEST_FLAG_CHANGED = 1;  // send only when a value changed
inline constexpr DWORD SIMCONNECT_DATA_REQUEST_FLAG_TAGGED = 2;   // (datum id, value) pairs

// Data set flags.
inline constexpr DWORD SIMCONNECT_DATA_SET_FLAG_DEFAULT = 0;
inline constexpr DWORD SIMCONNECT_DATA_SET_FLAG_TAGGED = 1;

// Event flags of SimConnect_TransmitClientEvent.
inline constexpr DWORD SIMCONNECT_EVENT_FLAG_DEFAULT = 0;
inline constexpr DWORD SIMCONNECT_EVENT_FLAG_GROUPID_IS_PRIORITY = 16;  // the group id is a priority

// Priorities, given as the group id of SimConnect_TransmitClientEvent with
// SIMCONNECT_EVENT_FLAG_GROUPID_IS_PRIORITY; a lower number is served first.
inline constexpr DWORD SIMCONNECT_GROUP_PRIORITY_HIGHEST = 1;
inline constexpr DWORD SIMCONNECT_GROUP_PRIORITY_HIGHEST_MASKABLE = 10000000;
inline constexpr DWORD SIMCONNECT_GROUP_PRIORITY_STANDARD = 1900000000;
inline constexpr DWORD SIMCONNECT_GROUP_PRIORITY_DEFAULT = 2000000000;
inline constexpr DWORD SIMCONNECT_GROUP_PRIORITY_LOWEST = 4000000000u;

// SIMCONNECT_DATA_INITPOSITION::Airspeed values that are not speeds.
inline constexpr DWORD SIMCONNECT_INITPOSITION_AIRSPEED_CRUISE = 0xFFFFFFFFu;  // the aircraft's cruise speed
inline constexpr DWORD SIMCONNECT_INITPOSITION_AIRSPEED_KEEP = 0xFFFFFFFEu;    // the speed it has now

struct SIMCONNECT_RECV {
  DWORD dwSize;     // bytes in this message, header included
  DWORD dwVersion;  // protocol version of the host
  DWORD dwID;       // SIMCONNECT_RECV_ID_*
};

struct SIMCONNECT_RECV_EXCEPTION : public SIMCONNECT_RECV {
  DWORD dwException;  // SIMCONNECT_EXCEPTION_*
  DWORD dwSendID;     // send id of the refused call, SIMCONNECT_UNKNOWN_SENDID when raised by the host
  DWORD dwIndex;      // argument, datum or field index; SIMCONNECT_UNKNOWN_INDEX when none applies
};

struct SIMCONNECT_RECV_OPEN : public SIMCONNECT_RECV {
  char szApplicationName[256];
  DWORD dwApplicationVersionMajor;
  DWORD dwApplicationVersionMinor;
  DWORD dwApplicationBuildMajor;
  DWORD dwApplicationBuildMinor;
  DWORD dwSimConnectVersionMajor;
  DWORD dwSimConnectVersionMinor;
  DWORD dwSimConnectBuildMajor;
  DWORD dwSimConnectBuildMinor;
  DWORD dwReserved1;
  DWORD dwReserved2;
};

struct SIMCONNECT_RECV_QUIT : public SIMCONNECT_RECV {};

struct SIMCONNECT_RECV_EVENT : public SIMCONNECT_RECV {
  DWORD uGroupID;  // notification group, SIMCONNECT_UNUSED when the event came outside any group
  DWORD uEventID;  // the receiving client's own event id
  DWORD dwData;    // the data word
};

struct SIMCONNECT_RECV_EVENT_EX1 : public SIMCONNECT_RECV {
  DWORD uGroupID;  // as in SIMCONNECT_RECV_EVENT
  DWORD uEventID;
  DWORD dwData0;  // at the offset of SIMCONNECT_RECV_EVENT::dwData
  DWORD dwData1;
  DWORD dwData2;
  DWORD dwData3;
  DWORD dwData4;
};

struct SIMCONNECT_RECV_SIMOBJECT_DATA : public SIMCONNECT_RECV {
  DWORD dwRequestID;
  DWORD dwObjectID;  // the object's own id (1 for the user's aircraft)
  DWORD dwDefineID;
  DWORD dwFlags;  // the request's flags
  DWORD dwentrynumber;
  DWORD dwoutof;
  DWORD dwDefineCount;  // datums in the payload
  DWORD dwData;         // first 4 bytes of the payload; the payload runs to dwSize
};

struct SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE : public SIMCONNECT_RECV_SIMOBJECT_DATA {};

struct SIMCONNECT_RECV_ASSIGNED_OBJECT_ID : public SIMCONNECT_RECV {
  DWORD dwRequestID;  // the creation request's id
  DWORD dwObjectID;   // the new object's id
};

struct SIMCONNECT_RECV_FACILITY_DATA : public SIMCONNECT_RECV {
  DWORD UserRequestId;                 // the request id of SimConnect_RequestFacilityData
  DWORD UniqueRequestId;               // this record's id within the reply
  DWORD ParentUniqueRequestId;         // the parent record's id; 0 for the airport record
  SIMCONNECT_FACILITY_DATA_TYPE Type;  // the block that opened this record
  DWORD IsListItem;
  DWORD ItemIndex;  // index among the parent's records of this block
  DWORD ListSize;   // number of records of this block under the parent
  DWORD Data;       // first 4 bytes of the record; the record runs to dwSize
};

struct SIMCONNECT_RECV_FACILITY_DATA_END : public SIMCONNECT_RECV {
  DWORD RequestId;
};

struct SIMCONNECT_RECV_LIST_TEMPLATE : public SIMCONNECT_RECV {
  DWORD dwRequestID;
  DWORD dwArraySize;    // entries in this part
  DWORD dwEntryNumber;  // this part's number, from 0
  DWORD dwOutOf;        // number of parts
};

struct SIMCONNECT_ENUMERATE_SIMOBJECT_LIVERY {
  char AircraftTitle[256];
  char LiveryName[256];
};

struct SIMCONNECT_RECV_ENUMERATE_SIMOBJECT_AND_LIVERY_LIST : public SIMCONNECT_RECV_LIST_TEMPLATE {
  SIMCONNECT_ENUMERATE_SIMOBJECT_LIVERY rgData[1];  // dwArraySize entries
};

struct SIMCONNECT_DATA_INITPOSITION {
  double Latitude;   // degrees
  double Longitude;  // degrees
  double Altitude;   // feet
  double Pitch;      // degrees
  double Bank;       // degrees
  double Heading;    // degrees true
  DWORD OnGround;    // 1 on the ground, 0 airborne
  DWORD Airspeed;    // knots, or SIMCONNECT_INITPOSITION_AIRSPEED_*
};

// The layouts callers rely on.
static_assert(sizeof(SIMCONNECT_RECV) == 12);
static_assert(sizeof(SIMCONNECT_RECV_EXCEPTION) == 24);
static_assert(sizeof(SIMCONNECT_RECV_EVENT) == 24);
static_assert(sizeof(SIMCONNECT_RECV_EVENT_EX1) == 40);
static_assert(sizeof(SIMCONNECT_RECV_SIMOBJECT_DATA) == 44);
static_assert(sizeof(SIMCONNECT_RECV_ASSIGNED_OBJECT_ID) == 20);
static_assert(sizeof(SIMCONNECT_RECV_FACILITY_DATA) == 44);
static_assert(sizeof(SIMCONNECT_RECV_FACILITY_DATA_END) == 16);
static_assert(sizeof(SIMCONNECT_RECV_LIST_TEMPLATE) == 28);
static_assert(sizeof(SIMCONNECT_ENUMERATE_SIMOBJECT_LIVERY) == 512);
static_assert(sizeof(SIMCONNECT_RECV_ENUMERATE_SIMOBJECT_AND_LIVERY_LIST) == 28 + 512);
static_assert(sizeof(SIMCONNECT_DATA_INITPOSITION) == 56);
static_assert(sizeof(SIMCONNECT_FACILITY_DATA_TYPE) == 4);

extern "C" {

// S_OK and *phSimConnect set when the host at SIMCONNECT_HOST accepted the connection; the open
// message follows. E_FAIL when no host answers, E_INVALIDARG for a null phSimConnect or a name
// longer than simconnect::kNameSize - 1. hWnd, UserEventWin32, hEventHandle and ConfigIndex are ignored.
SIMCONNECT_API HRESULT SimConnect_Open(HANDLE* phSimConnect, const char* szName, HWND hWnd,
                                       DWORD UserEventWin32, HANDLE hEventHandle, DWORD ConfigIndex);
// S_OK after closing; E_HANDLE for a null, unknown or already closed handle.
SIMCONNECT_API HRESULT SimConnect_Close(HANDLE hSimConnect);
// S_OK with the next message in *ppData (and its size in *pcbData); never blocks. E_FAIL when no
// message waits; once the connection is gone and drained, the result for a gone connection (above);
// E_HANDLE, E_INVALIDARG (null ppData) otherwise.
SIMCONNECT_API HRESULT SimConnect_GetNextDispatch(HANDLE hSimConnect, SIMCONNECT_RECV** ppData,
                                                  DWORD* pcbData);
// S_OK with the send id of this handle's latest request in *pdwSendID; E_HANDLE or E_INVALIDARG.
SIMCONNECT_API HRESULT SimConnect_GetLastSentPacketID(HANDLE hSimConnect, DWORD* pdwSendID);

// Appends a datum to a data definition (datums are packed in call order, without padding). S_OK when
// sent; an unknown variable or unit, or an unfit type, comes back as an exception.
SIMCONNECT_API HRESULT SimConnect_AddToDataDefinition(
    HANDLE hSimConnect, SIMCONNECT_DATA_DEFINITION_ID DefineID, const char* DatumName, const char* UnitsName,
    SIMCONNECT_DATATYPE DatumType = SIMCONNECT_DATATYPE_FLOAT64, float fEpsilon = 0.0f,
    DWORD DatumID = SIMCONNECT_UNUSED);
// Asks for object-data messages with RequestID: once or every period, origin periods from now,
// then every interval + 1 periods, at most limit times (0 = no limit). S_OK when sent.
SIMCONNECT_API HRESULT SimConnect_RequestDataOnSimObject(
    HANDLE hSimConnect, SIMCONNECT_DATA_REQUEST_ID RequestID, SIMCONNECT_DATA_DEFINITION_ID DefineID,
    SIMCONNECT_OBJECT_ID ObjectID, SIMCONNECT_PERIOD Period,
    SIMCONNECT_DATA_REQUEST_FLAG Flags = SIMCONNECT_DATA_REQUEST_FLAG_DEFAULT, DWORD origin = 0,
    DWORD interval = 0, DWORD limit = 0);
// Writes ArrayCount blocks of cbUnitSize bytes (ArrayCount 0 means 1) into the object's variables.
// S_OK when sent; E_INVALIDARG for a null block or more than simconnect::kMaxDataSize bytes.
SIMCONNECT_API HRESULT SimConnect_SetDataOnSimObject(HANDLE hSimConnect,
                                                     SIMCONNECT_DATA_DEFINITION_ID DefineID,
                                                     SIMCONNECT_OBJECT_ID ObjectID,
                                                     SIMCONNECT_DATA_SET_FLAG Flags, DWORD ArrayCount,
                                                     DWORD cbUnitSize, void* pDataSet);

// Appends a field path ("OPEN RUNWAY", "LATITUDE", "CLOSE RUNWAY") to a facility definition.
SIMCONNECT_API HRESULT SimConnect_AddToFacilityDefinition(HANDLE hSimConnect,
                                                          SIMCONNECT_DATA_DEFINITION_ID DefineID,
                                                          const char* FieldName);
// Streams one facility-data message per opened block, depth first in definition order, then one
// facility-data-end message. An unknown airport gives the end message alone.
SIMCONNECT_API HRESULT SimConnect_RequestFacilityData(HANDLE hSimConnect,
                                                      SIMCONNECT_DATA_DEFINITION_ID DefineID,
                                                      SIMCONNECT_DATA_REQUEST_ID RequestID, const char* ICAO,
                                                      const char* Region = "");

// Binds a client event id to a simulator event name; S_OK when sent.
SIMCONNECT_API HRESULT SimConnect_MapClientEventToSimEvent(HANDLE hSimConnect,
                                                           SIMCONNECT_CLIENT_EVENT_ID EventID,
                                                           const char* EventName = "");
// Fires a mapped event at an object with a data word; S_OK when sent.
SIMCONNECT_API HRESULT SimConnect_TransmitClientEvent(HANDLE hSimConnect, SIMCONNECT_OBJECT_ID ObjectID,
                                                      SIMCONNECT_CLIENT_EVENT_ID EventID, DWORD dwData,
                                                      SIMCONNECT_NOTIFICATION_GROUP_ID GroupID,
                                                      SIMCONNECT_EVENT_FLAG Flags);
// Delivers event messages for that mapped event to this client whenever it fires; S_OK when sent.
SIMCONNECT_API HRESULT SimConnect_AddClientEventToNotificationGroup(HANDLE hSimConnect,
                                                                    SIMCONNECT_NOTIFICATION_GROUP_ID GroupID,
                                                                    SIMCONNECT_CLIENT_EVENT_ID EventID,
                                                                    BOOL bMaskable = 0);

// The four creations answer with SIMCONNECT_RECV_ASSIGNED_OBJECT_ID carrying RequestID, or with an
// exception. S_OK when sent; E_INVALIDARG for a null or over-long title, livery, tail or airport.
SIMCONNECT_API HRESULT SimConnect_AICreateNonATCAircraft(HANDLE hSimConnect, const char* szContainerTitle,
                                                         const char* szTailNumber,
                                                         SIMCONNECT_DATA_INITPOSITION InitPos,
                                                         SIMCONNECT_DATA_REQUEST_ID RequestID);
SIMCONNECT_API HRESULT SimConnect_AICreateNonATCAircraft_EX1(HANDLE hSimConnect, const char* szContainerTitle,
                                                             const char* szLivery, const char* szTailNumber,
                                                             SIMCONNECT_DATA_INITPOSITION InitPos,
                                                             SIMCONNECT_DATA_REQUEST_ID RequestID);
SIMCONNECT_API HRESULT SimConnect_AICreateSimulatedObject(HANDLE hSimConnect, const char* szContainerTitle,
                                                          SIMCONNECT_DATA_INITPOSITION InitPos,
                                                          SIMCONNECT_DATA_REQUEST_ID RequestID);
SIMCONNECT_API HRESULT SimConnect_AICreateParkedATCAircraft(HANDLE hSimConnect, const char* szContainerTitle,
                                                            const char* szTailNumber, const char* szAirportID,
                                                            SIMCONNECT_DATA_REQUEST_ID RequestID);
// Takes the object out of the simulator's AI control: it then moves only when written to.
SIMCONNECT_API HRESULT SimConnect_AIReleaseControl(HANDLE hSimConnect, SIMCONNECT_OBJECT_ID ObjectID,
                                                   SIMCONNECT_DATA_REQUEST_ID RequestID);
// Removes an AI object; unknown objects come back as an exception.
SIMCONNECT_API HRESULT SimConnect_AIRemoveObject(HANDLE hSimConnect, SIMCONNECT_OBJECT_ID ObjectID,
                                                 SIMCONNECT_DATA_REQUEST_ID RequestID);

// Answers with livery-list messages in one or more parts (dwEntryNumber of dwOutOf).
SIMCONNECT_API HRESULT SimConnect_EnumerateSimObjectsAndLiveries(HANDLE hSimConnect,
                                                                 SIMCONNECT_DATA_REQUEST_ID RequestID,
                                                                 SIMCONNECT_SIMOBJECT_TYPE Type);

}  // extern "C"

#endif  // SIMCONNECT_H
