// Turning the raw messages of the simulator into notifications and errors.
#include "simconnect/sim_connect.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "config/logger.h"
#include "simconnect_api.h"

namespace aerohub {
namespace {
constexpr const char* kLogModule = "aerohub::simconnect";

// Byte offsets of the message fields the link reads.
constexpr std::size_t kHeaderSize = sizeof(SIMCONNECT_RECV);
constexpr std::size_t kRequestIdOffset = 12;  // object data: dwRequestID; exception: dwException
constexpr std::size_t kDefineIdOffset = 20;   // object data: dwDefineID
constexpr std::size_t kFacilityTypeOffset = 24;
constexpr std::size_t kDataOffset = 40;  // object data and facility data alike
// Each struct ends in a 4-byte placeholder for the first data word, so the payload starts 4 bytes
// before its sizeof. An API header with a different struct size stops the build here instead of
// shifting the reads below.
static_assert(sizeof(SIMCONNECT_RECV_SIMOBJECT_DATA) == kDataOffset + 4);
static_assert(sizeof(SIMCONNECT_RECV_FACILITY_DATA) == kDataOffset + 4);

// Copies with memcpy because the span promises no alignment. There is no bounds check: callers
// must first make sure that offset + 4 lies within `bytes`.
std::uint32_t u32At(std::span<const std::byte> bytes, std::size_t offset) {
  std::uint32_t v = 0;
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

SimConnectError tooShort(std::size_t size, std::uint32_t receiveId) {
  return SimConnectError::unexpected("message of " + std::to_string(size) +
                                     " bytes is too short for receive id " + std::to_string(receiveId));
}

}  // namespace

// Works in two stages: the 12-byte header gives the receive id, then each branch checks the length
// its own reads need before it touches a field. Payloads are passed on as subspans of `message`,
// not copied.
DispatchResult decodeDispatch(std::span<const std::byte> message, FacilityKindNames kindNames) {
  // The id sits at byte 8 and cannot be read yet, so the error names receive id 0.
  if (message.size() < kHeaderSize) return tooShort(message.size(), 0);
  const std::uint32_t id = u32At(message, 8);
  switch (id) {
    case SIMCONNECT_RECV_ID_NULL:
      return std::optional<Notification>();
    case SIMCONNECT_RECV_ID_EXCEPTION: {
      // The last read below is the index at byte 20, which needs 24 bytes.
      if (message.size() < sizeof(SIMCONNECT_RECV_EXCEPTION)) return tooShort(message.size(), id);
      const std::uint32_t code = u32At(message, kRequestIdOffset);
      AH_WARN(
          "Received SIMCONNECT_RECV_EXCEPTION {{ _base: SIMCONNECT_RECV {{ dwSize: {}, dwVersion: {}, dwID: "
          "{} }}, "
          "dwException: {}, dwSendID: {}, dwIndex: {} }}",
          u32At(message, 0), u32At(message, 4), id, code, u32At(message, 16), u32At(message, 20));
      return SimConnectError::exception(code);
    }
    case SIMCONNECT_RECV_ID_OPEN:
      AH_TRACE("Received SIMCONNECT_RECV_OPEN");
      return std::optional<Notification>(notification::Open{});
    case SIMCONNECT_RECV_ID_QUIT:
      AH_TRACE("Received SIMCONNECT_RECV_QUIT");
      return std::optional<Notification>(notification::Quit{});
    case SIMCONNECT_RECV_ID_SIMOBJECT_DATA: {
      AH_TRACE("Received SIMCONNECT_RECV_SIMOBJECT_DATA");
      // Covers the identifiers at bytes 12 and 20 as well. A message of exactly 40 bytes passes
      // with an empty data span; recordBytes later checks the payload against the record's size.
      if (message.size() < kDataOffset) return tooShort(message.size(), id);
      notification::Object object{"AirplaneData", message.subspan(kDataOffset), std::nullopt};
      // The definition decides the name, the request the slot: definition 500 with request 503
      // gives "AiCraftData" in slot 3, while any other definition leaves the slot empty.
      if (u32At(message, kDefineIdOffset) == kAiDefinitionId) {
        object.name = "AiCraftData";
        object.slot =
            u32At(message, kRequestIdOffset) - kAiDefinitionId;  // unsigned: 499 wraps to 4294967295
      }
      return std::optional<Notification>(object);
    }
    case SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE:
      AH_TRACE("Received SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE");
      return std::optional<Notification>();
    case SIMCONNECT_RECV_ID_FACILITY_DATA: {
      if (message.size() < kDataOffset) return tooShort(message.size(), id);
      const std::uint32_t type = u32At(message, kFacilityTypeOffset);
      const auto kind = kindNames(type);
      if (!kind) {
        // An unnamed type yields no notification rather than an error. The flush brings the line
        // out at once even when standard output is buffered.
        std::printf("Unable to convert recv id facility data_type: %u into Facility or Runway\n", type);
        std::fflush(stdout);
        return std::optional<Notification>();
      }
      return std::optional<Notification>(notification::DataObject{*kind, message.subspan(kDataOffset)});
    }
    case SIMCONNECT_RECV_ID_FACILITY_DATA_END:
      return std::optional<Notification>(notification::FacilityDataEnd{});
    default:
      // Unlike the null and by-type messages, which are dropped as empty results, an unknown id
      // reaches the caller as an error.
      AH_WARN("Received unhandled notification ID: {}", id);
      return SimConnectError::unimplementedMessageType(id);
  }
}

}  // namespace aerohub
