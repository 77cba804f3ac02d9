#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "simconnect/sim_connect_error.h"
#include "utils/result.h"

namespace aerohub {

// One decoded simulator message. The byte spans point into the SimConnect client's message buffer
// and stay valid only until the next getNextDispatch on the same connection: consumers copy what
// they keep.
namespace notification {

struct Open {};
struct Quit {};

// Data on a simulation object, from the message's data field to its end.
struct Object {
  std::string_view name;  // "AirplaneData" or "AiCraftData"
  std::span<const std::byte> data;
  // AI data only: the request identifier less 500, wrapping below 500.
  std::optional<std::uint32_t> slot;
};

// One facility record, named by its kind ("RunwayData").
struct DataObject {
  std::string_view kind;
  std::span<const std::byte> data;
};

struct FacilityDataEnd {};

}  // namespace notification

using Notification = std::variant<notification::Open, notification::Quit, notification::Object,
                                  notification::DataObject, notification::FacilityDataEnd>;

// The record conversion check: the object's name must end `qualifiedName` (else ObjectMismatch) and
// the message must carry at least `size` bytes (else UnexpectedError). Returns the record's bytes.
Result<std::span<const std::byte>, SimConnectError> recordBytes(const notification::Object& object,
                                                                std::string_view qualifiedName,
                                                                std::size_t size);

}  // namespace aerohub
