// SimConnect client API of the simulator stand-in: open a connection to a simulator host, register
// data and facility definitions, send requests and events, and take the answers one message at a
// time.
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
// SimConnect_Open; when unset, 127.0.0.1:SIMCONNECT_DEFAULT_PORT. Only loopback addresses are used.
//
// Calls: every call sends its request and returns at once. A failure result comes only from the call
// itself: null, unknown or closed handle (E_HANDLE), a connection that is gone (E_FAIL), or an argument
// that cannot be sent, such as a string longer than its field (E_INVALIDARG). What the simulator makes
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
#if defined(SIMCONNECT_BUILDING_LIBRARY)
#define SIMCONNECT_API __declspec(dllexport)
#else
#define SIMCONNECT_API __declspec(dllimport)
#endif
#else
#define SIMCONNECT_API __attribute__((visibility("default")))
#endif

// The simulator's own header spells its types this way; ours keeps its shape.
// NOLINTBEGIN(modernize-use-using)
typedef std::int32_t HRESULT;
typedef std::uint32_t DWORD;
typedef std::int32_t BOOL;
typedef void* HANDLE;
typedef void* HWND;
// NOLINTEND(modernize-use-using)

// Result codes.
#ifndef S_OK
#define S_OK 0  // success
#endif
#ifndef E_FAIL
#define E_FAIL (-0x7FFFBFFB)  // 0x80004005: not connected, connection lost, or no message waiting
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

// NOLINTBEGIN(modernize-use-using)
typedef DWORD SIMCONNECT_RECV_ID;
typedef DWORD SIMCONNECT_DATATYPE;
typedef DWORD SIMCONNECT_EXCEPTION;
typedef DWORD SIMCONNECT_PERIOD;
typedef DWORD SIMCONNECT_SIMOBJECT_TYPE;
typedef DWORD SIMCONNECT_FACILITY_DATA_TYPE;
typedef DWORD SIMCONNECT_DATA_REQUEST_FLAG;
typedef DWORD SIMCONNECT_DATA_SET_FLAG;
typedef DWORD SIMCONNECT_EVENT_FLAG;
typedef DWORD SIMCONNECT_DATA_DEFINITION_ID;
typedef DWORD SIMCONNECT_DATA_REQUEST_ID;
typedef DWORD SIMCONNECT_OBJECT_ID;
typedef DWORD SIMCONNECT_CLIENT_EVENT_ID;
typedef DWORD SIMCONNECT_NOTIFICATION_GROUP_ID;
// NOLINTEND(modernize-use-using)

// Default port of the simulator host on 127.0.0.1.
inline constexpr DWORD SIMCONNECT_DEFAULT_PORT = 50301;
// "No id" for datum ids, event groups and exception indexes.
inline constexpr DWORD SIMCONNECT_UNUSED = 0xFFFFFFFFu;
// Object id 0 names the user's aircraft in every request; its own id is 1.
inline constexpr DWORD SIMCONNECT_OBJECT_ID_USER = 0;
inline constexpr DWORD SIMCONNECT_UNKNOWN_SENDID = 0;
inline constexpr DWORD SIMCONNECT_UNKNOWN_INDEX = 0xFFFFFFFFu;

// Field sizes in bytes, terminating NUL included: a longer string fails the call with E_INVALIDARG.
inline constexpr std::size_t SIMCONNECT_NAME_SIZE = 256;        // client, variable, unit, event names
inline constexpr std::size_t SIMCONNECT_FIELD_SIZE = 256;       // facility field paths
inline constexpr std::size_t SIMCONNECT_ICAO_SIZE = 9;          // facility ICAO
inline constexpr std::size_t SIMCONNECT_REGION_SIZE = 9;        // facility region
inline constexpr std::size_t SIMCONNECT_TITLE_SIZE = 256;       // container titles and liveries
inline constexpr std::size_t SIMCONNECT_TAIL_SIZE = 12;         // tail numbers
inline constexpr std::size_t SIMCONNECT_AIRPORT_SIZE = 5;       // airport ids of parked aircraft
inline constexpr std::size_t SIMCONNECT_MAX_DATA_SIZE = 65536;  // one SetDataOnSimObject block set
// Largest message the host sends; a longer one is taken as a broken connection.
inline constexpr std::size_t SIMCONNECT_MAX_MESSAGE_SIZE = 1u << 20;

// Message kinds (SIMCONNECT_RECV::dwID).
inline constexpr DWORD SIMCONNECT_RECV_ID_NULL = 0;
inline constexpr DWORD SIMCONNECT_RECV_ID_EXCEPTION = 1;
inline constexpr DWORD SIMCONNECT_RECV_ID_OPEN = 2;
inline constexpr DWORD SIMCONNECT_RECV_ID_QUIT = 3;
inline constexpr DWORD SIMCONNECT_RECV_ID_EVENT = 4;
inline constexpr DWORD SIMCONNECT_RECV_ID_SIMOBJECT_DATA = 8;
inline constexpr DWORD SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE = 9;
inline constexpr DWORD SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID = 12;
inline constexpr DWORD SIMCONNECT_RECV_ID_FACILITY_DATA = 28;
inline constexpr DWORD SIMCONNECT_RECV_ID_FACILITY_DATA_END = 29;
inline constexpr DWORD SIMCONNECT_RECV_ID_ENUMERATE_SIMOBJECT_AND_LIVERY_LIST = 38;

// Datum types of SimConnect_AddToDataDefinition; strings are NUL-padded fields of that size.
inline constexpr DWORD SIMCONNECT_DATATYPE_INVALID = 0;
inline constexpr DWORD SIMCONNECT_DATATYPE_INT32 = 1;
inline constexpr DWORD SIMCONNECT_DATATYPE_INT64 = 2;
inline constexpr DWORD SIMCONNECT_DATATYPE_FLOAT32 = 3;
inline constexpr DWORD SIMCONNECT_DATATYPE_FLOAT64 = 4;
inline constexpr DWORD SIMCONNECT_DATATYPE_STRING8 = 5;
inline constexpr DWORD SIMCONNECT_DATATYPE_STRING32 = 6;
inline constexpr DWORD SIMCONNECT_DATATYPE_STRING64 = 7;
inline constexpr DWORD SIMCONNECT_DATATYPE_STRING128 = 8;
inline constexpr DWORD SIMCONNECT_DATATYPE_STRING256 = 9;
inline constexpr DWORD SIMCONNECT_DATATYPE_STRING260 = 10;
inline constexpr DWORD SIMCONNECT_DATATYPE_INITPOSITION = 12;  // SIMCONNECT_DATA_INITPOSITION, 56 bytes

// Request periods.
inline constexpr DWORD SIMCONNECT_PERIOD_NEVER = 0;  // cancels the request with that id
inline constexpr DWORD SIMCONNECT_PERIOD_ONCE = 1;
inline constexpr DWORD SIMCONNECT_PERIOD_VISUAL_FRAME = 2;
inline constexpr DWORD SIMCONNECT_PERIOD_SIM_FRAME = 3;
inline constexpr DWORD SIMCONNECT_PERIOD_SECOND = 4;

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

// Simulation object types of SimConnect_EnumerateSimObjectsAndLiveries.
inline constexpr DWORD SIMCONNECT_SIMOBJECT_TYPE_USER = 0;
inline constexpr DWORD SIMCONNECT_SIMOBJECT_TYPE_ALL = 1;
inline constexpr DWORD SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT = 2;
inline constexpr DWORD SIMCONNECT_SIMOBJECT_TYPE_HELICOPTER = 3;
inline constexpr DWORD SIMCONNECT_SIMOBJECT_TYPE_BOAT = 4;
inline constexpr DWORD SIMCONNECT_SIMOBJECT_TYPE_GROUND = 5;

// Facility record types (SIMCONNECT_RECV_FACILITY_DATA::Type): the block that opened the record.
inline constexpr DWORD SIMCONNECT_FACILITY_DATA_AIRPORT = 0;
inline constexpr DWORD SIMCONNECT_FACILITY_DATA_RUNWAY = 1;
inline constexpr DWORD SIMCONNECT_FACILITY_DATA_START = 2;
inline constexpr DWORD SIMCONNECT_FACILITY_DATA_FREQUENCY = 3;
inline constexpr DWORD SIMCONNECT_FACILITY_DATA_HELIPAD = 4;
inline constexpr DWORD SIMCONNECT_FACILITY_DATA_APPROACH = 5;
inline constexpr DWORD SIMCONNECT_FACILITY_DATA_APPROACH_TRANSITION = 6;
inline constexpr DWORD SIMCONNECT_FACILITY_DATA_APPROACH_LEG = 7;
inline constexpr DWORD SIMCONNECT_FACILITY_DATA_FINAL_APPROACH_LEG = 8;
inline constexpr DWORD SIMCONNECT_FACILITY_DATA_MISSED_APPROACH_LEG = 9;
inline constexpr DWORD SIMCONNECT_FACILITY_DATA_DEPARTURE = 10;
inline constexpr DWORD SIMCONNECT_FACILITY_DATA_ARRIVAL = 11;
inline constexpr DWORD SIMCONNECT_FACILITY_DATA_RUNWAY_TRANSITION = 12;
inline constexpr DWORD SIMCONNECT_FACILITY_DATA_ENROUTE_TRANSITION = 13;
inline constexpr DWORD SIMCONNECT_FACILITY_DATA_TAXI_POINT = 14;
inline constexpr DWORD SIMCONNECT_FACILITY_DATA_TAXI_PARKING = 15;
inline constexpr DWORD SIMCONNECT_FACILITY_DATA_TAXI_PATH = 16;
inline constexpr DWORD SIMCONNECT_FACILITY_DATA_TAXI_NAME = 17;
inline constexpr DWORD SIMCONNECT_FACILITY_DATA_PAVEMENT = 23;  // the six pavement blocks of a runway
inline constexpr DWORD SIMCONNECT_FACILITY_DATA_TAXI_PARKING_AIRLINE = 28;

// Exception codes (SIMCONNECT_RECV_EXCEPTION::dwException); dwIndex names the offending argument
// (1 = the first after the handle), or is SIMCONNECT_UNKNOWN_INDEX for a malformed request.
inline constexpr DWORD SIMCONNECT_EXCEPTION_NONE = 0;
inline constexpr DWORD SIMCONNECT_EXCEPTION_ERROR = 1;              // malformed or truncated request
inline constexpr DWORD SIMCONNECT_EXCEPTION_SIZE_MISMATCH = 2;      // block size differs from the definition
inline constexpr DWORD SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID = 3;    // unknown definition, event or request id
inline constexpr DWORD SIMCONNECT_EXCEPTION_UNOPENED = 4;           // request before the connection opened
inline constexpr DWORD SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED = 7;  // unknown variable, unit, event or field
inline constexpr DWORD SIMCONNECT_EXCEPTION_EVENT_ID_DUPLICATE = 9;  // client event mapped twice
inline constexpr DWORD SIMCONNECT_EXCEPTION_TOO_MANY_REQUESTS = 12;  // per-client request limit reached
inline constexpr DWORD SIMCONNECT_EXCEPTION_INVALID_DATA_TYPE =
    15;  // datum type unknown or unfit for the variable
inline constexpr DWORD SIMCONNECT_EXCEPTION_DATA_ERROR =
    17;  // datum refused (read-only); dwIndex: its position
inline constexpr DWORD SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED =
    19;                                                         // unknown title, livery, airport, no parking
inline constexpr DWORD SIMCONNECT_EXCEPTION_INVALID_ENUM = 24;  // period, object type or flag out of range
inline constexpr DWORD SIMCONNECT_EXCEPTION_DEFINITION_ERROR = 25;  // definition refused earlier or malformed
inline constexpr DWORD SIMCONNECT_EXCEPTION_UNKNOWN_OBJECT = 30;    // no simulation object with that id
inline constexpr DWORD SIMCONNECT_EXCEPTION_INCOMPATIBLE_UNITS =
    31;  // unit of another kind than the variable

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
  DWORD UserRequestId;          // the request id of SimConnect_RequestFacilityData
  DWORD UniqueRequestId;        // this record's id within the reply
  DWORD ParentUniqueRequestId;  // the parent record's id; 0 for the airport record
  DWORD Type;                   // SIMCONNECT_FACILITY_DATA_*
  BOOL IsListItem;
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
  DWORD Airspeed;    // knots
};

// The layouts callers rely on.
static_assert(sizeof(SIMCONNECT_RECV) == 12);
static_assert(sizeof(SIMCONNECT_RECV_EXCEPTION) == 24);
static_assert(sizeof(SIMCONNECT_RECV_EVENT) == 24);
static_assert(sizeof(SIMCONNECT_RECV_SIMOBJECT_DATA) == 44);
static_assert(sizeof(SIMCONNECT_RECV_ASSIGNED_OBJECT_ID) == 20);
static_assert(sizeof(SIMCONNECT_RECV_FACILITY_DATA) == 44);
static_assert(sizeof(SIMCONNECT_RECV_FACILITY_DATA_END) == 16);
static_assert(sizeof(SIMCONNECT_RECV_LIST_TEMPLATE) == 28);
static_assert(sizeof(SIMCONNECT_ENUMERATE_SIMOBJECT_LIVERY) == 512);
static_assert(sizeof(SIMCONNECT_RECV_ENUMERATE_SIMOBJECT_AND_LIVERY_LIST) == 28 + 512);
static_assert(sizeof(SIMCONNECT_DATA_INITPOSITION) == 56);

extern "C" {

// S_OK and *phSimConnect set when the host at SIMCONNECT_HOST accepted the connection; the open
// message follows. E_FAIL when no host answers, E_INVALIDARG for a null phSimConnect or a name
// longer than SIMCONNECT_NAME_SIZE - 1. hWnd, UserEventWin32, hEventHandle and ConfigIndex are ignored.
SIMCONNECT_API HRESULT SimConnect_Open(HANDLE* phSimConnect, const char* szName, HWND hWnd,
                                       DWORD UserEventWin32, HANDLE hEventHandle, DWORD ConfigIndex);
// S_OK after closing; E_HANDLE for a null, unknown or already closed handle.
SIMCONNECT_API HRESULT SimConnect_Close(HANDLE hSimConnect);
// S_OK with the next message in *ppData (and its size in *pcbData); never blocks. E_FAIL when no
// message waits or the connection is gone and drained; E_HANDLE, E_INVALIDARG (null ppData) otherwise.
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
// S_OK when sent; E_INVALIDARG for a null block or more than SIMCONNECT_MAX_DATA_SIZE bytes.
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
