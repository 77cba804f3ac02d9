/*
 * Keeps the table of connected clients and turns each request frame into a handler call, a reply
 * and a log record. A frame enters through handle(), which finds the client, lets dispatch() pick
 * the handler by operation and then acts on the returned outcome. A client must come in through
 * connect() first, because frames for an id that is not in clients_ are dropped. clients_ belongs
 * to the host thread, while published_ is a copy under a mutex that is rebuilt after each connect
 * and disconnect.
 */
#include "simulation.h"

#include "simconnect_api.h"
#include "simconnect_wire.h"

namespace simhost {
namespace {

using simconnect::wire::Op;
using simconnect::wire::Reader;

}  // namespace

Simulation::Simulation(World world, CallLog& log, SimulationSettings settings)
    : world_(std::move(world)), log_(log), settings_(settings) {}

// Ids count up from 1, which leaves 0 free to mean "every client" in raiseException(). The link is
// kept as a plain pointer, so it must stay valid until disconnect() is called for this id.
std::uint32_t Simulation::connect(std::string name, ClientLink& link) {
  Client client;
  client.id = nextClientId_++;
  client.name = std::move(name);
  client.link = &link;
  const std::uint32_t id = client.id;
  auto& stored = clients_.emplace(id, std::move(client)).first->second;
  send(stored, messages::open("Simulator stand-in"));
  // The client list changes before the log shows the call, so a test that saw the call sees the client.
  publishClients();
  log_.append(CallRecord{0, id, stored.name, "SimConnect_Open", 0, {{"name", stored.name}}, 0},
              settings_.echoCalls);
  return id;
}

void Simulation::disconnect(std::uint32_t id) {
  auto it = clients_.find(id);
  if (it == clients_.end()) return;
  world_.removeOwnedBy(id);
  // Copied because erase() destroys the client and the log record still needs its name.
  const std::string name = it->second.name;
  clients_.erase(it);
  publishClients();
  log_.append(CallRecord{0, id, name, "SimConnect_Close", 0, {}, 0}, settings_.echoCalls);
}

void Simulation::publishClients() {
  {
    std::lock_guard lock(publishedMutex_);
    published_.clear();
    for (const auto& [id, client] : clients_) published_.push_back(ClientInfo{id, client.name, true});
  }
  // The mutex is already released here, so a thread that wakes and calls clients() does not have
  // to wait for this one.
  log_.notify();
}

std::vector<ClientInfo> Simulation::clients() const {
  std::lock_guard lock(publishedMutex_);
  return published_;
}

std::size_t Simulation::connectedClients() const {
  std::lock_guard lock(publishedMutex_);
  return published_.size();
}

void Simulation::send(Client& client, Message message) {
  if (client.link != nullptr) client.link->send(std::move(message));
}

void Simulation::handle(std::uint32_t clientId, std::uint32_t op, std::uint32_t sendId,
                        std::span<const std::byte> body) {
  auto it = clients_.find(clientId);
  // An unknown client, or a frame that arrives after quit(), gets neither a reply nor a log
  // record.
  if (it == clients_.end() || quitting_) return;
  Client& client = it->second;
  Reader in(body);
  Args args;
  Outcome outcome = dispatch(client, op, in, args);
  std::string function(simconnect::wire::operationName(op));
  // Opening is logged by connect(), so a request frame bearing that name is recorded as an unknown
  // operation with its number.
  if (function.empty() || function == "SimConnect_Open") function = "unknown operation " + std::to_string(op);
  // Code 0 means success and sends nothing. The reply goes to the link before the record is
  // appended, so whoever sees the record knows the exception was already handed over.
  if (outcome.exception != 0) send(client, messages::exception(outcome.exception, sendId, outcome.index));
  log_.append(
      CallRecord{0, clientId, client.name, std::move(function), sendId, std::move(args), outcome.exception},
      settings_.echoCalls);
}

Simulation::Outcome Simulation::dispatch(Client& client, std::uint32_t op, Reader& in, Args& args) {
  switch (static_cast<Op>(op)) {
    case Op::kAddToDataDefinition:
      return addToDataDefinition(client, in, args);
    case Op::kRequestDataOnSimObject:
      return requestData(client, in, args);
    case Op::kSetDataOnSimObject:
      return setData(client, in, args);
    case Op::kAddToFacilityDefinition:
      return addToFacilityDefinition(client, in, args);
    case Op::kRequestFacilityData:
      return requestFacilityData(client, in, args);
    case Op::kMapClientEventToSimEvent:
      return mapEvent(client, in, args);
    case Op::kTransmitClientEvent:
      return transmitEvent(client, in, args);
    case Op::kAddClientEventToNotificationGroup:
      return addToGroup(client, in, args);
    case Op::kAICreateNonATCAircraft:
    case Op::kAICreateNonATCAircraftEx1:
    case Op::kAICreateSimulatedObject:
    case Op::kAICreateParkedATCAircraft:
      return createObject(client, op, in, args);
    case Op::kAIReleaseControl:
      return releaseControl(client, in, args);
    case Op::kAIRemoveObject:
      return removeObject(client, in, args);
    case Op::kEnumerateSimObjectsAndLiveries:
      return enumerateLiveries(client, in, args);
    // Not a request once connected: it leaves the switch like a number without a case and is
    // answered as malformed, exception 1.
    case Op::kHello:
      break;
  }
  return malformed();
}

bool Simulation::raiseException(std::uint32_t clientId, std::uint32_t code, std::uint32_t sendId,
                                std::uint32_t index) {
  // A nonzero id must be in the table. Id 0 passes even when no client is connected, and the
  // result is then still true.
  if (clientId != 0 && !clients_.contains(clientId)) return false;
  for (auto& [id, client] : clients_) {
    if (clientId == 0 || clientId == id) send(client, messages::exception(code, sendId, index));
  }
  return true;
}

void Simulation::holdAssignedIds(bool hold) {
  holdAssignedIds_ = hold;
  if (hold) return;
  for (auto& [clientId, message] : heldAssignments_) {
    // Ids are handed out by a rising counter, so a reply held for a client that has left is
    // skipped and does not reach a later one.
    if (auto it = clients_.find(clientId); it != clients_.end()) send(it->second, std::move(message));
  }
  heldAssignments_.clear();
}

void Simulation::quit() {
  if (quitting_) return;
  quitting_ = true;
  for (auto& [id, client] : clients_) {
    // Dropping the unfinished facility replies keeps pump() from queueing more data behind the
    // quit message.
    client.streams.clear();
    send(client, messages::quit());
    if (client.link != nullptr) client.link->close();
  }
}

}  // namespace simhost
