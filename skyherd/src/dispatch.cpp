/*
 * Takes one message at a time from the simulator and files its contents in the library state.
 * dispatchNext fetches the message and passes its bytes to storeMessage, which cuts them to the
 * declared size and picks a store function by message kind. The store functions read header fields
 * through a bounds check and drop a message too short to hold them. Only dispatchNext talks to the
 * simulator: once a new object's id is stored, it releases and freezes that object.
 */
#include "dispatch.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace skyherd {
namespace {

// Offsets of the received layouts (the interface's message structs derive from one another, so
// offsetof cannot check them).
constexpr std::size_t kSizeOffset = 0;
constexpr std::size_t kKindOffset = 8;
constexpr std::size_t kEventIdOffset = 16;
constexpr std::size_t kEventDataOffset = 20;
constexpr std::size_t kDataRequestOffset = 12;
constexpr std::size_t kDataObjectOffset = 16;
constexpr std::size_t kDataDefinitionOffset = 20;
// The data follows 12 bytes of common header and seven 4-byte fields: 12 + 7 * 4 = 40.
constexpr std::size_t kDataPayloadOffset = 40;
constexpr std::size_t kAssignedRequestOffset = 12;
constexpr std::size_t kAssignedObjectOffset = 16;
constexpr std::size_t kListArraySizeOffset = 16;
constexpr std::size_t kListEntryNumberOffset = 20;
constexpr std::size_t kListOutOfOffset = 24;
constexpr std::size_t kListEntriesOffset = 28;
constexpr std::size_t kLiveryEntrySize = sizeof(SIMCONNECT_ENUMERATE_SIMOBJECT_LIVERY);
constexpr std::size_t kLiveryTextSize = sizeof(SIMCONNECT_ENUMERATE_SIMOBJECT_LIVERY::AircraftTitle);

static_assert(sizeof(SIMCONNECT_RECV_LIST_TEMPLATE) == kListEntriesOffset);

using Bytes = std::span<const std::byte>;

// The value at `offset`, when the message holds all of it.
template <typename T>
std::optional<T> read(Bytes message, std::size_t offset) {
  // The offset is tested first because the sizes are unsigned and the subtraction would wrap. Four
  // bytes at offset 20 of a 22-byte message give nothing, since only 2 remain.
  if (offset > message.size() || message.size() - offset < sizeof(T)) return std::nullopt;
  T value;
  // Copied rather than cast, because nothing guarantees that the bytes are aligned for T.
  std::memcpy(&value, message.data() + offset, sizeof(T));
  return value;
}

// A NUL-terminated text inside a field of `size` bytes; unterminated, the field's whole width.
std::string_view text(const std::byte* field, std::size_t size) {
  const auto* chars = reinterpret_cast<const char*>(field);
  return {chars, ::strnlen(chars, size)};
}

// Copies a text into a record field, cut to leave room for the NUL that always ends it.
template <std::size_t N>
void copyText(char (&field)[N], const std::byte* source, std::size_t sourceSize) {
  // With N = 32 and a 32-byte source, at most 31 characters are kept. The rest of the field is
  // zeroed, so no tail of a longer earlier text survives.
  const std::string_view value = text(source, std::min(sourceSize, N - 1));
  std::memcpy(field, value.data(), value.size());
  std::memset(field + value.size(), 0, N - value.size());
}

void storeEvent(LibraryState& state, Bytes message) {
  const auto eventId = read<std::uint32_t>(message, kEventIdOffset);
  const auto data = read<std::uint32_t>(message, kEventDataOffset);
  if (!eventId || !data) return;
  if (*eventId == kExternalSystemSet) {
    state.gsxToolbarRequested = true;
  } else if (*eventId == kExternalSystemToggle) {
    state.gsxMenuState = static_cast<std::int32_t>(*data);
    // Raised on each toggle event, even when the state it carries equals the one already held.
    state.gsxMenuStateChanged = true;
  }
}

// Relies on the caller's size test, since the number is dereferenced without a check. The block is
// packed: two 32-byte texts end at 64, the 4-byte number at 68 and the model at 100, where the
// title starts.
void storeIdentity(AircraftIdentity& identity, Bytes payload) {
  constexpr std::size_t kText = 32;
  constexpr std::size_t kHeavy = 64;
  constexpr std::size_t kModel = 68;
  constexpr std::size_t kTitle = 100;
  const std::byte* data = payload.data();
  copyText(identity.atc_type, data, kText);
  copyText(identity.atc_id, data + kText, kText);
  identity.atc_heavy = *read<std::int32_t>(payload, kHeavy);
  copyText(identity.atc_model, data + kModel, kText);
  copyText(identity.title, data + kTitle, sizeof(identity.title));
}

void storeObjectData(LibraryState& state, Bytes message) {
  const auto requestId = read<std::uint32_t>(message, kDataRequestOffset);
  const auto objectId = read<std::uint32_t>(message, kDataObjectOffset);
  const auto definitionId = read<std::uint32_t>(message, kDataDefinitionOffset);
  if (!requestId || !objectId || !definitionId || message.size() < kDataPayloadOffset) return;
  const Bytes payload = message.subspan(kDataPayloadOffset);

  switch (*requestId) {
    case kRequestOwnAircraft:
      // The record is the block plus trailing padding, which stays zero.
      if (payload.size() >= offsetof(OwnAircraftData, padding)) {
        std::memcpy(&state.ownAircraft, payload.data(), offsetof(OwnAircraftData, padding));
      }
      break;
    case kRequestTraffic:
      // Samples are kept per object, the newest replacing the last; a payload too short for the
      // record leaves the old one in place.
      if (auto sample = read<TrafficData>(payload, 0)) state.traffic[*objectId] = *sample;
      break;
    case kRequestGroundClearance:
      if (auto feet = read<double>(payload, 0)) state.groundClearance[*objectId] = *feet;
      break;
    case kRequestPlaneAltitude:
      if (auto feet = read<double>(payload, 0)) state.planeAltitude[*objectId] = *feet;
      break;
    case kRequestGate:
      if (auto gate = read<GSXGateData>(payload, 0)) state.gate = *gate;
      break;
    case kRequestIdentity:
      if (payload.size() >= sizeof(AircraftIdentity)) storeIdentity(state.identity, payload);
      break;
    default:
      break;
  }

  // The GSX values are known by their definition, whichever request carried them.
  const auto value = read<float>(payload, 0);
  if (!value) return;
  // This runs after the switch above for each payload of at least four bytes. The definition id
  // keeps the leading bytes of other records from being taken for a GSX value.
  switch (*definitionId) {
    case kDefRemoteControl:
      state.gsxRemoteControl = *value;
      break;
    case kDefPushbackStatus:
      state.gsxPushbackStatus = *value;
      break;
    case kDefStarted:
      state.gsxStarted = *value;
      break;
    default:
      break;
  }
}

// Returns the object id only when it was stored; that result is what makes dispatchNext take over
// the object.
std::optional<std::uint32_t> storeAssignedObject(LibraryState& state, Bytes message) {
  const auto requestId = read<std::uint32_t>(message, kAssignedRequestOffset);
  const auto objectId = read<std::uint32_t>(message, kAssignedObjectOffset);
  if (!requestId || !objectId) return std::nullopt;
  // Only the table's own slots are written. Object 0 names the user's aircraft, which must never be
  // released from the user's control or frozen.
  if (*requestId < kFirstCreationRequest || *requestId > kLastCreationRequest || *objectId == 0) {
    return std::nullopt;
  }
  // Request ids start at 1 and slots at 0: request 1 fills slot 0 and request 1000 slot 999. A
  // repeated request id overwrites its slot.
  state.registeredObjects[*requestId - 1] = *objectId;
  return *objectId;
}

void storeLiveries(LibraryState& state, Bytes message) {
  const auto arraySize = read<std::uint32_t>(message, kListArraySizeOffset);
  const auto entryNumber = read<std::uint32_t>(message, kListEntryNumberOffset);
  const auto outOf = read<std::uint32_t>(message, kListOutOfOffset);
  if (!arraySize || !entryNumber || !outOf || message.size() < kListEntriesOffset) return;
  // Only entries wholly inside the message are read, whatever the array size claims.
  const std::size_t fitting = (message.size() - kListEntriesOffset) / kLiveryEntrySize;
  // A message that claims 5 entries but has room for 2 yields 2; a partial entry at the end is
  // dropped by the division.
  const std::size_t count = std::min<std::size_t>(*arraySize, fitting);
  for (std::size_t i = 0; i < count; ++i) {
    const std::byte* entry = message.data() + kListEntriesOffset + i * kLiveryEntrySize;
    LiveryEntry stored{std::string(text(entry, kLiveryTextSize)),
                       std::string(text(entry + kLiveryTextSize, kLiveryTextSize))};
    // The set holds the folded name, while the entry list keeps the original spelling and any
    // duplicates.
    state.liveryNames.insert(lowerAscii(stored.livery));
    state.liveryEntries.push_back(std::move(stored));
  }
  // Packets are numbered from 0, so of 3 the last is number 2: 2 + 1 >= 3. The sum is made in 64
  // bits because the largest 32-bit number plus 1 would wrap to 0. Completion depends on this
  // number alone, not on how many packets came before.
  if (*outOf == 0 || std::uint64_t{*entryNumber} + 1 >= *outOf) state.enumerationComplete = true;
}

}  // namespace

// Folds A to Z only, independent of locale; other bytes, such as those of UTF-8 letters, pass
// unchanged. A lookup in liveryNames has to fold its key the same way.
std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Events and object data report SKYHERD_NO_MESSAGE although a message was consumed, so that result
// does not prove the queue is empty.
StoreOutcome storeMessage(LibraryState& state, Bytes message) {
  const auto declaredSize = read<std::uint32_t>(message, kSizeOffset);
  const auto kind = read<std::uint32_t>(message, kKindOffset);
  if (!declaredSize || !kind) return {};
  // Only ever shortens the view: a declared size above the received one is ignored, so reads stay
  // within the received bytes.
  if (*declaredSize < message.size()) message = message.first(*declaredSize);
  switch (*kind) {
    case SIMCONNECT_RECV_ID_EVENT:
      storeEvent(state, message);
      return {SKYHERD_NO_MESSAGE, std::nullopt};
    case SIMCONNECT_RECV_ID_SIMOBJECT_DATA:
      storeObjectData(state, message);
      return {SKYHERD_NO_MESSAGE, std::nullopt};
    case SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID:
      // The result is SKYHERD_OK even when the id was refused; only the optional tells the two
      // apart.
      return {SKYHERD_OK, storeAssignedObject(state, message)};
    case SIMCONNECT_RECV_ID_ENUMERATE_SIMOBJECT_AND_LIVERY_LIST:
      storeLiveries(state, message);
      return {};
    default:
      // Open, quit and exceptions included: a refused request leaves its cache as it was.
      return {};
  }
}

std::int32_t dispatchNext(Library& library) {
  Connection& connection = library.connection;
  if (!connection.isOpen()) return SKYHERD_NO_MESSAGE;
  SIMCONNECT_RECV* message = nullptr;
  DWORD size = 0;
  // An empty queue also comes back as a failed result, so failure here is ordinary; check() closes
  // the connection only for the two pipe results.
  if (!connection.check(SimConnect_GetNextDispatch(connection.handle(), &message, &size)) ||
      message == nullptr) {
    return SKYHERD_NO_MESSAGE;
  }
  // The message memory belongs to the interface and lasts only until the next dispatch call, so
  // the store functions copy what they keep.
  const StoreOutcome outcome =
      storeMessage(library.state, std::span(reinterpret_cast<const std::byte*>(message), size));
  if (outcome.assignedObject) {
    // From now on the object moves only as the client drives it; altitude stays free.
    const std::uint32_t object = *outcome.assignedObject;
    // These sends do not change the returned result, and the id stays in its slot if they fail.
    // Each fetches the handle afresh, because a transmit that finds the pipe gone closes the
    // connection and leaves the next one a null handle.
    SimConnect_AIReleaseControl(connection.handle(), object, kRequestReleaseControl);
    connection.transmit(object, kFreezeLatitudeLongitude, 1);
    connection.transmit(object, kFreezeAttitude, 1);
  }
  return outcome.result;
}

}  // namespace skyherd
