/*
 * Wraps the SimConnect C API in a move-only owner of one connection handle. Outgoing calls turn
 * texts into NUL-terminated strings and enums into API constants, then turn the returned status
 * into a Result. Incoming messages are polled one at a time by getNextDispatch and decoded by
 * decodeDispatch. A data or facility definition has to be filled before a request names it, and a
 * refusal by the simulator arrives later as an exception message, not as the result of the call
 * that caused it.
 */
#include "simconnect/sim_connect.h"

#include <string>
#include <utility>

#include "simconnect_api.h"

namespace aerohub {
namespace {
// Only S_OK counts as success; other non-failing codes such as S_FALSE become errors too.
Result<void, SimConnectError> check(HRESULT result) {
  if (result != S_OK) return SimConnectError::callFailed(result);
  return outcome::success();
}

// The API takes NUL-terminated strings; a text with a NUL inside cannot become one.
Result<std::string, SimConnectError> cString(std::string_view text) {
  // Without this test c_str() would be cut short silently: "AB\0CD" would reach the API as "AB".
  if (text.find('\0') != std::string_view::npos)
    return SimConnectError::unexpected("failed to create CString");
  return std::string(text);
}

// Fixes how many bytes each variable takes in the data block, so it must agree with how the
// records are read: 8 for Float64, 4 for Int32 and Bool, 256 for String.
SIMCONNECT_DATATYPE datumType(DataType type) {
  switch (type) {
    case DataType::Float64:
      return SIMCONNECT_DATATYPE_FLOAT64;
    case DataType::Int32:
    case DataType::Bool:
      return SIMCONNECT_DATATYPE_INT32;
    case DataType::String:
      return SIMCONNECT_DATATYPE_STRING256;
  }
  return SIMCONNECT_DATATYPE_INVALID;
}

SIMCONNECT_PERIOD periodValue(Period period) {
  switch (period) {
    case Period::Once:
      return SIMCONNECT_PERIOD_ONCE;
    case Period::VisualFrame:
      return SIMCONNECT_PERIOD_VISUAL_FRAME;
    case Period::SimFrame:
      return SIMCONNECT_PERIOD_SIM_FRAME;
    case Period::Second:
      return SIMCONNECT_PERIOD_SECOND;
  }
  // Reached only by a value outside the enum; it then asks for no data at all.
  return SIMCONNECT_PERIOD_NEVER;
}

}  // namespace

Result<SimConnect, SimConnectError> SimConnect::open(std::string_view clientName,
                                                     FacilityKindNames kindNames) {
  auto name = cString(clientName);
  if (!name) return name.error();
  HANDLE handle = nullptr;
  // No window or event handle is passed, so the API does not signal new messages and they have to
  // be polled for.
  const HRESULT result = SimConnect_Open(&handle, name.value().c_str(), nullptr, 0, nullptr, 0);
  if (result != S_OK) return SimConnectError::callFailed(result);
  if (handle == nullptr)
    return SimConnectError::unexpected("SimConnect_Open returned null pointer on success");
  return SimConnect(handle, kindNames);
}

// The source is left with a null handle, so its destructor closes nothing and the connection keeps
// a single owner.
SimConnect::SimConnect(SimConnect&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), kindNames_(other.kindNames_) {}

SimConnect& SimConnect::operator=(SimConnect&& other) noexcept {
  // On self-assignment the handle would be closed and then kept, leaving a dead connection that
  // looks open.
  if (this != &other) {
    if (handle_ != nullptr) SimConnect_Close(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
    kindNames_ = other.kindNames_;
  }
  return *this;
}

SimConnect::~SimConnect() {
  if (handle_ != nullptr) SimConnect_Close(handle_);
}

Result<void, SimConnectError> SimConnect::addDataVariable(std::uint32_t definitionId,
                                                          std::string_view variable, std::string_view unit,
                                                          DataType type) {
  auto name = cString(variable);
  if (!name) return name.error();
  auto units = cString(unit);
  if (!units) return units.error();
  // Variables are laid out in the data block in the order of these calls, so the order must match
  // the record that reads them. The 0.0F is the change threshold, and SIMCONNECT_UNUSED gives the
  // variable no datum id.
  return check(SimConnect_AddToDataDefinition(handle_, definitionId, name.value().c_str(),
                                              units.value().c_str(), datumType(type), 0.0F,
                                              SIMCONNECT_UNUSED));
}

Result<void, SimConnectError> SimConnect::requestObjectData(std::uint32_t requestId,
                                                            std::uint32_t definitionId,
                                                            std::uint32_t objectId, Period period,
                                                            std::uint8_t flags, std::uint32_t interval) {
  // The two zeros are origin and limit: delivery starts without delay and has no end count. For
  // definition 500 the request id comes back as the slot, so request 507 is answered as slot 7.
  return check(SimConnect_RequestDataOnSimObject(handle_, requestId, definitionId, objectId,
                                                 periodValue(period), flags, 0, interval, 0));
}

Result<void, SimConnectError> SimConnect::addFacilityField(std::uint32_t definitionId,
                                                           std::string_view fieldPath) {
  auto path = cString(fieldPath);
  if (!path) return path.error();
  return check(SimConnect_AddToFacilityDefinition(handle_, definitionId, path.value().c_str()));
}

Result<void, SimConnectError> SimConnect::requestFacilityData(std::uint32_t definitionId,
                                                              std::uint32_t requestId,
                                                              std::string_view icao) {
  auto code = cString(icao);
  if (!code) return code.error();
  // Here the definition comes before the request, the reverse of requestObjectData. Both are plain
  // 32-bit numbers, so the compiler would not notice a swap.
  return check(SimConnect_RequestFacilityData(handle_, definitionId, requestId, code.value().c_str(), ""));
}

DispatchResult SimConnect::getNextDispatch() {
  SIMCONNECT_RECV* message = nullptr;
  DWORD size = 0;
  const HRESULT result = SimConnect_GetNextDispatch(handle_, &message, &size);
  if (result != S_OK || message == nullptr) {
    // A gone connection must not pass for a quiet one; any other failure is nothing waiting.
    auto error = SimConnectError::callFailed(static_cast<std::int32_t>(result));
    // S_OK without a message also lands in this branch, so the result is tested again before the
    // error is returned.
    if (result != S_OK && error.connectionGone()) return error;
    return std::optional<Notification>();
  }
  // Only the bytes received are read, whatever the message claims about its own size.
  return decodeDispatch(std::span(reinterpret_cast<const std::byte*>(message), size), kindNames_);
}

}  // namespace aerohub
