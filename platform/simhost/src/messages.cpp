/*
 * Builds each outgoing message as one block of bytes: a client API structure, followed in some
 * cases by variable data. The public functions fill a zeroed structure with their own fields and
 * hand it to one shared helper, which stamps the size, version and id and joins on the data. They
 * keep no state, so calls may come in any order.
 */
#include "messages.h"

#include <algorithm>
#include <cstring>

#include "simconnect_api.h"
#include "simconnect_wire.h"

namespace simhost::messages {
namespace {

// fixedSize may be smaller than the structure, which lets the tail start on top of a trailing
// placeholder member. dwSize counts both parts: a fixed part of 40 bytes with a 24-byte tail gives
// 64.
template <typename Struct>
Message build(Struct header, DWORD id, std::size_t fixedSize, std::span<const std::byte> tail = {}) {
  Message out(fixedSize + tail.size());
  header.dwSize = static_cast<DWORD>(out.size());
  header.dwVersion = simconnect::wire::kProtocolVersion;
  header.dwID = id;
  std::memcpy(out.data(), &header, fixedSize);
  if (!tail.empty()) std::memcpy(out.data() + fixedSize, tail.data(), tail.size());
  return out;
}

// Cuts the text to leave at least one byte and writes no terminator itself, so the field must be
// zeroed beforehand. A 10-character text in an 8-byte field keeps 7 characters.
void copyText(char* field, std::size_t size, std::string_view text) {
  const std::size_t length = std::min(text.size(), size - 1);
  std::memcpy(field, text.data(), length);
}

}  // namespace

Message exception(std::uint32_t code, std::uint32_t sendId, std::uint32_t index) {
  SIMCONNECT_RECV_EXCEPTION message{};
  message.dwException = code;
  message.dwSendID = sendId;
  message.dwIndex = index;
  return build(message, SIMCONNECT_RECV_ID_EXCEPTION, sizeof message);
}

Message open(std::string_view applicationName) {
  SIMCONNECT_RECV_OPEN message{};
  copyText(message.szApplicationName, sizeof message.szApplicationName, applicationName);
  message.dwApplicationVersionMajor = 1;
  message.dwSimConnectVersionMajor = 1;
  return build(message, SIMCONNECT_RECV_ID_OPEN, sizeof message);
}

Message quit() {
  return build(SIMCONNECT_RECV_QUIT{}, SIMCONNECT_RECV_ID_QUIT, sizeof(SIMCONNECT_RECV_QUIT));
}

Message event(std::uint32_t groupId, std::uint32_t eventId, std::uint32_t data) {
  SIMCONNECT_RECV_EVENT message{};
  message.uGroupID = groupId;
  message.uEventID = eventId;
  message.dwData = data;
  return build(message, SIMCONNECT_RECV_ID_EVENT, sizeof message);
}

Message objectData(std::uint32_t requestId, std::uint32_t objectId, std::uint32_t defineId,
                   std::uint32_t flags, std::uint32_t defineCount, std::span<const std::byte> payload) {
  SIMCONNECT_RECV_SIMOBJECT_DATA message{};
  message.dwRequestID = requestId;
  message.dwObjectID = objectId;
  message.dwDefineID = defineId;
  message.dwFlags = flags;
  // The object's data goes out whole, as entry 1 of 1.
  message.dwentrynumber = 1;
  message.dwoutof = 1;
  message.dwDefineCount = defineCount;
  // The structure's last DWORD only marks where the data begins. Leaving it out of the fixed part
  // puts the payload at that offset; with the full size, the client would read four stray bytes
  // before the first value.
  return build(message, SIMCONNECT_RECV_ID_SIMOBJECT_DATA, sizeof message - sizeof(DWORD), payload);
}

Message assignedObjectId(std::uint32_t requestId, std::uint32_t objectId) {
  SIMCONNECT_RECV_ASSIGNED_OBJECT_ID message{};
  message.dwRequestID = requestId;
  message.dwObjectID = objectId;
  return build(message, SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID, sizeof message);
}

Message facilityData(const FacilityHeader& header, std::span<const std::byte> record) {
  SIMCONNECT_RECV_FACILITY_DATA message{};
  message.UserRequestId = header.userRequestId;
  message.UniqueRequestId = header.uniqueRequestId;
  message.ParentUniqueRequestId = header.parentUniqueRequestId;
  message.Type = static_cast<SIMCONNECT_FACILITY_DATA_TYPE>(header.type);  // a value of the schema table
  message.IsListItem = header.isListItem ? 1 : 0;
  message.ItemIndex = header.itemIndex;
  message.ListSize = header.listSize;
  // As in objectData, the record begins where the trailing DWORD member stands.
  return build(message, SIMCONNECT_RECV_ID_FACILITY_DATA, sizeof message - sizeof(DWORD), record);
}

Message facilityDataEnd(std::uint32_t requestId) {
  SIMCONNECT_RECV_FACILITY_DATA_END message{};
  message.RequestId = requestId;
  return build(message, SIMCONNECT_RECV_ID_FACILITY_DATA_END, sizeof message);
}

// One part of a list that may span several messages: the caller splits the entries and numbers the
// parts, and dwArraySize counts the rows of this part alone.
Message liveryList(std::uint32_t requestId, std::uint32_t entryNumber, std::uint32_t outOf,
                   std::span<const std::pair<std::string, std::string>> entries) {
  SIMCONNECT_RECV_LIST_TEMPLATE header{};
  header.dwRequestID = requestId;
  header.dwArraySize = static_cast<DWORD>(entries.size());
  header.dwEntryNumber = entryNumber;
  header.dwOutOf = outOf;
  std::vector<SIMCONNECT_ENUMERATE_SIMOBJECT_LIVERY> rows(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Zeroed before copying because copyText relies on it for the terminators.
    rows[i] = {};
    copyText(rows[i].AircraftTitle, sizeof rows[i].AircraftTitle, entries[i].first);
    copyText(rows[i].LiveryName, sizeof rows[i].LiveryName, entries[i].second);
  }
  // The rows are fixed-size structures lying side by side, so their bytes can follow the header
  // directly. The span views `rows`, which outlives the copy made in build.
  return build(header, SIMCONNECT_RECV_ID_ENUMERATE_SIMOBJECT_AND_LIVERY_LIST, sizeof header,
               std::as_bytes(std::span(rows)));
}

}  // namespace simhost::messages
