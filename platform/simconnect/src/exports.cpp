// The SimConnect_* exports: handle bookkeeping, argument checks and request framing.
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "SimConnect.h"
#include "connection.h"
#include "simconnect_limits.h"

namespace {

using simconnect::Connection;
using simconnect::wire::Op;
using simconnect::wire::Writer;

// One open client. The mutex serialises the calls made on its connection, which does no locking of
// its own.
struct Entry {
  std::mutex mutex;
  std::unique_ptr<Connection> connection;
};

// Handles are numbers, never pointers, so a stale or forged handle is refused without touching memory.
class Registry {
 public:
  // Expects a connection that is already open, so the slow connect happens before the registry
  // lock is taken and other clients are not held up by it.
  HANDLE add(std::unique_ptr<Connection> connection) {
    auto entry = std::make_shared<Entry>();
    entry->connection = std::move(connection);
    std::lock_guard lock(mutex_);
    // Starting odd and stepping by two keeps handles odd, so none is ever null. The first one is
    // 0x5C0003, and a closed handle's number does not go to the next client.
    next_ += 2;
    entries_.emplace(next_, std::move(entry));
    return reinterpret_cast<HANDLE>(next_);
  }
  // Returns a shared reference, so the Entry and its mutex outlive a remove on another thread. The
  // registry lock is dropped on return, before the caller locks the entry; a slow send on one
  // handle therefore does not block lookups of others.
  std::shared_ptr<Entry> find(HANDLE handle) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == entries_.end() ? nullptr : it->second;
  }
  // Hands the registry's reference to the caller. From here on find no longer knows the handle,
  // though calls that looked it up earlier still hold the Entry.
  std::shared_ptr<Entry> remove(HANDLE handle) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == entries_.end()) return nullptr;
    auto entry = std::move(it->second);
    entries_.erase(it);
    return entry;
  }

 private:
  // Guards entries_ and next_ only, never the connections themselves.
  std::mutex mutex_;
  std::unordered_map<std::uintptr_t, std::shared_ptr<Entry>> entries_;
  std::uintptr_t next_ = 0x5C0001;
};

// Built on first use; the language makes that initialisation happen once even when several threads
// arrive together.
Registry& registry() {
  static Registry instance;
  return instance;
}

// Every export runs through here: nothing escapes the library as an exception.
template <typename Body>
HRESULT guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    // A failed allocation ends up here too, so E_FAIL can also mean that a request was never sent.
    return E_FAIL;
  }
}

// A string fits a field of `size` bytes when it is there and leaves room for its NUL.
bool fits(const char* text, std::size_t size) {
  // strnlen looks at no more than size bytes, so text without a NUL is not read beyond the field.
  // With a size of 8, seven characters pass and eight fail.
  return text != nullptr && ::strnlen(text, size) < size;
}
// Optional strings (units, region, event name) may be null, which sends "".
bool fitsOptional(const char* text, std::size_t size) {
  return text == nullptr || fits(text, size);
}
const char* orEmpty(const char* text) {
  return text == nullptr ? "" : text;
}

// The shared path of the exports that send a request. The order of checks decides which error
// wins: unknown handle, then lost connection, then bad arguments. build runs before this returns,
// so callers may capture their parameters by reference.
template <typename Build>
HRESULT request(HANDLE handle, Op op, bool argumentsOk, Build&& build) {
  return guarded([&]() -> HRESULT {
    // entry is declared before the lock so that it is destroyed after it; the mutex must be
    // released before the last reference can free it.
    auto entry = registry().find(handle);
    if (!entry) return E_HANDLE;
    std::lock_guard lock(entry->mutex);
    Connection& connection = *entry->connection;
    if (connection.broken()) return connection.gone();
    // build runs only past this point, so the callers' lambdas use their pointers without checking
    // them again. A refused call uses up no send id.
    if (!argumentsOk) return E_INVALIDARG;
    // The id is taken under the same lock as the send, so ids reach the host in rising order on
    // each connection.
    Writer writer(op, connection.nextSendId());
    build(writer);
    // S_OK means the frame was written, not that the host accepted it. Replies and exceptions
    // arrive later through SimConnect_GetNextDispatch.
    return connection.send(std::move(writer).finish());
  });
}

// Writes field by field, so the frame does not depend on the struct's padding. Three create calls
// share it, and a change of order here changes the frames of all three.
void putPosition(Writer& writer, const SIMCONNECT_DATA_INITPOSITION& position) {
  writer.f64(position.Latitude)
      .f64(position.Longitude)
      .f64(position.Altitude)
      .f64(position.Pitch)
      .f64(position.Bank)
      .f64(position.Heading)
      .u32(position.OnGround)
      .u32(position.Airspeed);
}

}  // namespace

extern "C" {

// The window, event and configuration arguments are ignored. Nothing is signalled when a message
// arrives, so the client has to poll SimConnect_GetNextDispatch.
SIMCONNECT_API HRESULT SimConnect_Open(HANDLE* phSimConnect, const char* szName, HWND /*hWnd*/,
                                       DWORD /*UserEventWin32*/, HANDLE /*hEventHandle*/,
                                       DWORD /*ConfigIndex*/) {
  return guarded([&]() -> HRESULT {
    // Returning here leaves *phSimConnect as it was; every later failure leaves it null.
    if (phSimConnect == nullptr || !fits(szName, simconnect::kNameSize)) return E_INVALIDARG;
    *phSimConnect = nullptr;
    auto endpoint = simconnect::endpointFromEnvironment();
    // An unusable SIMCONNECT_HOST gives the same E_FAIL as a host that does not answer.
    if (!endpoint) return E_FAIL;
    auto connection = Connection::open(*endpoint, szName);
    if (!connection) return E_FAIL;
    *phSimConnect = registry().add(std::move(connection));
    return S_OK;
  });
}

SIMCONNECT_API HRESULT SimConnect_Close(HANDLE hSimConnect) {
  return guarded([&]() -> HRESULT {
    // Removal comes first, so a second close of the same handle gets E_HANDLE.
    auto entry = registry().remove(hSimConnect);
    if (!entry) return E_HANDLE;
    std::lock_guard lock(entry->mutex);  // a call still running on another thread finishes first
    // This also frees the buffer behind the last message handed out, so pointers from
    // SimConnect_GetNextDispatch end here.
    entry->connection.reset();
    return S_OK;
  });
}

// The message belongs to the connection and must not be freed by the caller. It has to be used or
// copied before the next dispatch call on the same handle that succeeds.
SIMCONNECT_API HRESULT SimConnect_GetNextDispatch(HANDLE hSimConnect, SIMCONNECT_RECV** ppData,
                                                  DWORD* pcbData) {
  return guarded([&]() -> HRESULT {
    auto entry = registry().find(hSimConnect);
    if (!entry) return E_HANDLE;
    if (ppData == nullptr) return E_INVALIDARG;
    std::lock_guard lock(entry->mutex);
    // There is no broken check before this, unlike in request: messages that arrived before the
    // host went must still come out. pcbData may be null, and *ppData is set only on S_OK.
    return entry->connection->next(ppData, pcbData);
  });
}

// Gives the id of the latest request on this handle, or 0 before the first. If threads share a
// handle, another request can slip in between a call and this one, so matching ids to requests
// needs the caller's own ordering.
SIMCONNECT_API HRESULT SimConnect_GetLastSentPacketID(HANDLE hSimConnect, DWORD* pdwSendID) {
  return guarded([&]() -> HRESULT {
    auto entry = registry().find(hSimConnect);
    if (!entry) return E_HANDLE;
    if (pdwSendID == nullptr) return E_INVALIDARG;
    std::lock_guard lock(entry->mutex);
    // A request whose send failed has closed the socket, so its id cannot be fetched afterwards.
    if (entry->connection->broken()) return entry->connection->gone();
    *pdwSendID = entry->connection->lastSendId();
    return S_OK;
  });
}

SIMCONNECT_API HRESULT SimConnect_AddToDataDefinition(HANDLE hSimConnect,
                                                      SIMCONNECT_DATA_DEFINITION_ID DefineID,
                                                      const char* DatumName, const char* UnitsName,
                                                      SIMCONNECT_DATATYPE DatumType, float fEpsilon,
                                                      DWORD DatumID) {
  // The datum name is required, while null units are sent as "". The remaining values go to the
  // host unchecked.
  const bool ok = fits(DatumName, simconnect::kNameSize) && fitsOptional(UnitsName, simconnect::kNameSize);
  return request(hSimConnect, Op::kAddToDataDefinition, ok, [&](Writer& w) {
    w.u32(DefineID).str(DatumName).str(orEmpty(UnitsName)).u32(DatumType).f32(fEpsilon).u32(DatumID);
  });
}

SIMCONNECT_API HRESULT SimConnect_RequestDataOnSimObject(
    HANDLE hSimConnect, SIMCONNECT_DATA_REQUEST_ID RequestID, SIMCONNECT_DATA_DEFINITION_ID DefineID,
    SIMCONNECT_OBJECT_ID ObjectID, SIMCONNECT_PERIOD Period, SIMCONNECT_DATA_REQUEST_FLAG Flags, DWORD origin,
    DWORD interval, DWORD limit) {
  // With no pointers among the arguments there is nothing to refuse here, hence the constant true;
  // the numbers are passed on as given.
  return request(hSimConnect, Op::kRequestDataOnSimObject, true, [&](Writer& w) {
    w.u32(RequestID).u32(DefineID).u32(ObjectID).u32(Period).u32(Flags).u32(origin).u32(interval).u32(limit);
  });
}

SIMCONNECT_API HRESULT SimConnect_SetDataOnSimObject(HANDLE hSimConnect,
                                                     SIMCONNECT_DATA_DEFINITION_ID DefineID,
                                                     SIMCONNECT_OBJECT_ID ObjectID,
                                                     SIMCONNECT_DATA_SET_FLAG Flags, DWORD ArrayCount,
                                                     DWORD cbUnitSize, void* pDataSet) {
  // An ArrayCount of 0 means one unit: 0 with a cbUnitSize of 24 gives a total of 24 bytes, and 3
  // gives 72.
  const std::uint64_t count = ArrayCount == 0 ? 1 : ArrayCount;
  // Two 32-bit factors cannot overflow 64 bits, so the limit below is tested against the true
  // product.
  const std::uint64_t total = count * cbUnitSize;
  const bool ok = pDataSet != nullptr && total <= simconnect::kMaxDataSize;
  return request(hSimConnect, Op::kSetDataOnSimObject, ok, [&](Writer& w) {
    // ArrayCount goes out as given, so the host sees 0 rather than 1 beside a payload of one unit.
    w.u32(DefineID).u32(ObjectID).u32(Flags).u32(ArrayCount).u32(cbUnitSize);
    // The frame is fully written, or given up, before the call returns, so the caller may reuse
    // pDataSet straight away.
    w.bytes({static_cast<const std::byte*>(pDataSet), static_cast<std::size_t>(total)});
  });
}

SIMCONNECT_API HRESULT SimConnect_AddToFacilityDefinition(HANDLE hSimConnect,
                                                          SIMCONNECT_DATA_DEFINITION_ID DefineID,
                                                          const char* FieldName) {
  // The field name is required: null or overlong text gives E_INVALIDARG, provided the handle is
  // known and the connection is up.
  return request(hSimConnect, Op::kAddToFacilityDefinition, fits(FieldName, simconnect::kFieldSize),
                 [&](Writer& w) { w.u32(DefineID).str(FieldName); });
}

SIMCONNECT_API HRESULT SimConnect_RequestFacilityData(HANDLE hSimConnect,
                                                      SIMCONNECT_DATA_DEFINITION_ID DefineID,
                                                      SIMCONNECT_DATA_REQUEST_ID RequestID, const char* ICAO,
                                                      const char* Region) {
  const bool ok = fits(ICAO, simconnect::kIcaoSize) && fitsOptional(Region, simconnect::kRegionSize);
  // The definition id goes before the request id here, the reverse of
  // SimConnect_RequestDataOnSimObject. A null region and an empty one produce the same frame.
  return request(hSimConnect, Op::kRequestFacilityData, ok,
                 [&](Writer& w) { w.u32(DefineID).u32(RequestID).str(ICAO).str(orEmpty(Region)); });
}

SIMCONNECT_API HRESULT SimConnect_MapClientEventToSimEvent(HANDLE hSimConnect,
                                                           SIMCONNECT_CLIENT_EVENT_ID EventID,
                                                           const char* EventName) {
  // A null event name is accepted and sent as "".
  return request(hSimConnect, Op::kMapClientEventToSimEvent, fitsOptional(EventName, simconnect::kNameSize),
                 [&](Writer& w) { w.u32(EventID).str(orEmpty(EventName)); });
}

SIMCONNECT_API HRESULT SimConnect_TransmitClientEvent(HANDLE hSimConnect, SIMCONNECT_OBJECT_ID ObjectID,
                                                      SIMCONNECT_CLIENT_EVENT_ID EventID, DWORD dwData,
                                                      SIMCONNECT_NOTIFICATION_GROUP_ID GroupID,
                                                      SIMCONNECT_EVENT_FLAG Flags) {
  return request(hSimConnect, Op::kTransmitClientEvent, true,
                 [&](Writer& w) { w.u32(ObjectID).u32(EventID).u32(dwData).u32(GroupID).u32(Flags); });
}

SIMCONNECT_API HRESULT SimConnect_AddClientEventToNotificationGroup(HANDLE hSimConnect,
                                                                    SIMCONNECT_NOTIFICATION_GROUP_ID GroupID,
                                                                    SIMCONNECT_CLIENT_EVENT_ID EventID,
                                                                    BOOL bMaskable) {
  // BOOL is an int, so any nonzero value is folded to 1: a bMaskable of 5 is sent as 1.
  return request(hSimConnect, Op::kAddClientEventToNotificationGroup, true,
                 [&](Writer& w) { w.u32(GroupID).u32(EventID).u32(bMaskable != 0 ? 1 : 0); });
}

SIMCONNECT_API HRESULT SimConnect_AICreateNonATCAircraft(HANDLE hSimConnect, const char* szContainerTitle,
                                                         const char* szTailNumber,
                                                         SIMCONNECT_DATA_INITPOSITION InitPos,
                                                         SIMCONNECT_DATA_REQUEST_ID RequestID) {
  // Neither string is optional: a null tail number is refused, not sent as "".
  const bool ok = fits(szContainerTitle, simconnect::kTitleSize) && fits(szTailNumber, simconnect::kTailSize);
  return request(hSimConnect, Op::kAICreateNonATCAircraft, ok, [&](Writer& w) {
    w.str(szContainerTitle).str(szTailNumber);
    putPosition(w, InitPos);
    w.u32(RequestID);
  });
}

SIMCONNECT_API HRESULT SimConnect_AICreateNonATCAircraft_EX1(HANDLE hSimConnect, const char* szContainerTitle,
                                                             const char* szLivery, const char* szTailNumber,
                                                             SIMCONNECT_DATA_INITPOSITION InitPos,
                                                             SIMCONNECT_DATA_REQUEST_ID RequestID) {
  // The livery is held to the title's limit and, unlike units or region, may not be null.
  const bool ok = fits(szContainerTitle, simconnect::kTitleSize) && fits(szLivery, simconnect::kTitleSize) &&
                  fits(szTailNumber, simconnect::kTailSize);
  return request(hSimConnect, Op::kAICreateNonATCAircraftEx1, ok, [&](Writer& w) {
    // The livery sits between title and tail number, so this frame differs from the plain call's
    // and has its own op.
    w.str(szContainerTitle).str(szLivery).str(szTailNumber);
    putPosition(w, InitPos);
    w.u32(RequestID);
  });
}

SIMCONNECT_API HRESULT SimConnect_AICreateSimulatedObject(HANDLE hSimConnect, const char* szContainerTitle,
                                                          SIMCONNECT_DATA_INITPOSITION InitPos,
                                                          SIMCONNECT_DATA_REQUEST_ID RequestID) {
  return request(hSimConnect, Op::kAICreateSimulatedObject, fits(szContainerTitle, simconnect::kTitleSize),
                 [&](Writer& w) {
                   // Same layout as SimConnect_AICreateNonATCAircraft without the tail number.
                   w.str(szContainerTitle);
                   putPosition(w, InitPos);
                   w.u32(RequestID);
                 });
}

SIMCONNECT_API HRESULT SimConnect_AICreateParkedATCAircraft(HANDLE hSimConnect, const char* szContainerTitle,
                                                            const char* szTailNumber, const char* szAirportID,
                                                            SIMCONNECT_DATA_REQUEST_ID RequestID) {
  const bool ok = fits(szContainerTitle, simconnect::kTitleSize) &&
                  fits(szTailNumber, simconnect::kTailSize) && fits(szAirportID, simconnect::kAirportSize);
  // The airport takes the place of a position, so putPosition is not used.
  return request(hSimConnect, Op::kAICreateParkedATCAircraft, ok, [&](Writer& w) {
    w.str(szContainerTitle).str(szTailNumber).str(szAirportID).u32(RequestID);
  });
}

SIMCONNECT_API HRESULT SimConnect_AIReleaseControl(HANDLE hSimConnect, SIMCONNECT_OBJECT_ID ObjectID,
                                                   SIMCONNECT_DATA_REQUEST_ID RequestID) {
  return request(hSimConnect, Op::kAIReleaseControl, true,
                 [&](Writer& w) { w.u32(ObjectID).u32(RequestID); });
}

SIMCONNECT_API HRESULT SimConnect_AIRemoveObject(HANDLE hSimConnect, SIMCONNECT_OBJECT_ID ObjectID,
                                                 SIMCONNECT_DATA_REQUEST_ID RequestID) {
  // The payload matches SimConnect_AIReleaseControl exactly; only the op tells the two apart.
  return request(hSimConnect, Op::kAIRemoveObject, true, [&](Writer& w) { w.u32(ObjectID).u32(RequestID); });
}

SIMCONNECT_API HRESULT SimConnect_EnumerateSimObjectsAndLiveries(HANDLE hSimConnect,
                                                                 SIMCONNECT_DATA_REQUEST_ID RequestID,
                                                                 SIMCONNECT_SIMOBJECT_TYPE Type) {
  // The list comes back as messages whose entry count completeMessageSize checks against their
  // size before they are handed out.
  return request(hSimConnect, Op::kEnumerateSimObjectsAndLiveries, true,
                 [&](Writer& w) { w.u32(RequestID).u32(Type); });
}

}  // extern "C"
