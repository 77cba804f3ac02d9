/*
 * Opens and closes the simulator session and wraps the calls that send on it. open() takes the
 * handle, then registers events and definitions under the catalogue's ids, which transmit, write
 * and request pass later. Those three and addInitialPosition hand their result to check(), so a
 * broken or disconnected pipe can close the connection inside any of them. The registrations in
 * open() go unchecked.
 */
#include "connection.h"

namespace skyherd {

bool Connection::open() {
  if (isOpen()) return true;
  HANDLE handle = nullptr;
  if (!succeeded(SimConnect_Open(&handle, kClientName, nullptr, 0, nullptr, 0)) || handle == nullptr) {
    return false;
  }
  handle_.reset(handle);
  // A definition lives and dies with its session; a flag kept from an earlier one would make
  // addInitialPosition skip the add.
  initialPositionAdded_ = false;
  // What the simulator thinks of each registration arrives later, if at all, as an exception that the
  // dispatcher ignores: a refused definition only makes its requests and writes ineffective.
  for (std::uint32_t event : kEventMappingOrder) {
    // The event id doubles as the index into kEventNames: 29 maps to NAV_LIGHTS_SET.
    SimConnect_MapClientEventToSimEvent(handle, event, kEventNames[event]);
  }
  for (const DataDefinition& definition : registeredDefinitions()) addDefinition(definition);
  SimConnect_MapClientEventToSimEvent(handle, kExternalSystemSet, kEventNames[kExternalSystemSet]);
  SimConnect_MapClientEventToSimEvent(handle, kExternalSystemToggle, kEventNames[kExternalSystemToggle]);
  SimConnect_AddClientEventToNotificationGroup(handle, kGroupExternalSystem, kExternalSystemSet, 0);
  SimConnect_AddClientEventToNotificationGroup(handle, kGroupExternalSystem, kExternalSystemToggle, 0);
  return true;
}

bool Connection::close() {
  if (!isOpen()) return false;
  handle_.reset();
  return true;
}

bool Connection::check(HRESULT result) {
  if (result == simconnect::kStatusPipeBroken || result == simconnect::kStatusPipeDisconnected) close();
  return succeeded(result);
}

bool Connection::addInitialPosition() {
  // close() leaves the flag set, so it counts only while a handle is open.
  if (isOpen() && initialPositionAdded_) return true;
  const Datum& datum = initialPositionDefinition().datums.front();
  // A failed add leaves the flag false, and the next call tries again.
  initialPositionAdded_ = check(SimConnect_AddToDataDefinition(
      handle(), kDefInitialPosition, datum.name, datum.units, datum.type, 0.0f, SIMCONNECT_UNUSED));
  return initialPositionAdded_;
}

void Connection::addDefinition(const DataDefinition& definition) {
  for (const Datum& datum : definition.datums) {
    SimConnect_AddToDataDefinition(handle(), definition.id, datum.name, datum.units, datum.type, 0.0f,
                                   SIMCONNECT_UNUSED);
  }
}

bool Connection::transmit(std::uint32_t objectId, ClientEvent event, std::uint32_t data) {
  // With this flag the 0 before it is read as a priority, not as a notification group id.
  return check(SimConnect_TransmitClientEvent(handle(), objectId, event, data, 0,
                                              SIMCONNECT_EVENT_FLAG_GROUPID_IS_PRIORITY));
}

bool Connection::write(DefinitionId definition, std::uint32_t objectId, const void* block, std::size_t size) {
  // The interface takes a mutable pointer but only reads the block.
  return check(SimConnect_SetDataOnSimObject(handle(), definition, objectId, SIMCONNECT_DATA_SET_FLAG_DEFAULT,
                                             0, static_cast<DWORD>(size), const_cast<void*>(block)));
}

bool Connection::request(RequestId request, DefinitionId definition, std::uint32_t objectId,
                         SIMCONNECT_PERIOD period, SIMCONNECT_DATA_REQUEST_FLAG flags) {
  // The three zeros mean no delay before the first sample, no skipped periods and no limit on the
  // number of samples.
  return check(
      SimConnect_RequestDataOnSimObject(handle(), request, definition, objectId, period, flags, 0, 0, 0));
}

}  // namespace skyherd
