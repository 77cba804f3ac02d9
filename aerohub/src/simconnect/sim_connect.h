#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "simconnect/notification.h"
#include "simconnect/sim_connect_error.h"
#include "utils/result.h"

namespace aerohub {

// How a data variable is delivered in a data block.
enum class DataType {
  Float64,  // 8-byte IEEE double
  Int32,    // 4-byte signed integer
  Bool,     // 4-byte integer, true when nonzero
  String,   // 256-byte NUL-padded text
};

enum class Period { Once, VisualFrame, SimFrame, Second };

// Data definition 500 is the AI-aircraft definition: its answers carry a slot index.
inline constexpr std::uint32_t kAiDefinitionId = 500;

// What one message taken from the simulator means: a notification, nothing worth handing on, or
// an error (exceptions from the simulator and message kinds the link does not decode).
using DispatchResult = Result<std::optional<Notification>, SimConnectError>;

// The kind name of a facility record by its data type (the message's field at byte 24), or none for
// a type the bridge does not request. The record modules own the names: the link only attaches
// them, so it is given the lookup and knows no record.
using FacilityKindNames = std::optional<std::string_view> (*)(std::uint32_t facilityDataType);

// Decodes one raw message as SimConnect_GetNextDispatch hands it out (`message` is exactly the
// bytes received). Logs the exception and unhandled-kind warn lines, traces the rest, and writes
// the standard-output line for a facility record type without a kind name.
DispatchResult decodeDispatch(std::span<const std::byte> message, FacilityKindNames kindNames);

// The connection to the simulator, used by the collector thread only. Texts go to the API as
// NUL-terminated strings; one holding a NUL byte fails before any call is made.
class SimConnect {
 public:
  // Opens the connection under `clientName`; its facility records are named by `kindNames`.
  static Result<SimConnect, SimConnectError> open(std::string_view clientName, FacilityKindNames kindNames);

  SimConnect(SimConnect&& other) noexcept;
  SimConnect& operator=(SimConnect&& other) noexcept;
  SimConnect(const SimConnect&) = delete;
  SimConnect& operator=(const SimConnect&) = delete;
  ~SimConnect();

  // Appends a variable to a data definition; an empty unit means the variable's own.
  Result<void, SimConnectError> addDataVariable(std::uint32_t definitionId, std::string_view variable,
                                                std::string_view unit, DataType type);
  // Object 0 is the user's aircraft.
  Result<void, SimConnectError> requestObjectData(std::uint32_t requestId, std::uint32_t definitionId,
                                                  std::uint32_t objectId, Period period, std::uint8_t flags,
                                                  std::uint32_t interval);
  Result<void, SimConnectError> addFacilityField(std::uint32_t definitionId, std::string_view fieldPath);
  // The region is always empty.
  Result<void, SimConnectError> requestFacilityData(std::uint32_t definitionId, std::uint32_t requestId,
                                                    std::string_view icao);

  // The next message, or nothing when none waits. A connection whose simulator has gone is the
  // error whose connectionGone() holds, on this and every later call; any other failing call counts
  // as none waiting. The spans of the notification are valid until the next call.
  DispatchResult getNextDispatch();

 private:
  SimConnect(void* handle, FacilityKindNames kindNames) : handle_(handle), kindNames_(kindNames) {}

  void* handle_;
  FacilityKindNames kindNames_;
};

}  // namespace aerohub
