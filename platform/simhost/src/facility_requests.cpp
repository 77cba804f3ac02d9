// Facility definitions and requests: each reply is streamed from its snapshot while the link has room.
#include "simulation.h"

#include "simconnect_api.h"

namespace simhost {
namespace {

using simconnect::wire::Reader;

// Facility records are produced while less than this is waiting to be written to the client.
constexpr std::size_t kPumpWatermark = std::size_t{256} * 1024;

}  // namespace

// Adds one path to a facility definition, creating the definition on first use. A path that add()
// turns down leaves the definition refused, and requestFacilityData() then rejects it.
Simulation::Outcome Simulation::addToFacilityDefinition(Client& client, Reader& in, Args& args) {
  const std::uint32_t defineId = in.u32().value_or(0);
  const std::string path = in.str().value_or("");
  if (!complete(in)) return malformed();
  args = {{"definition", std::to_string(defineId)}, {"field", path}};
  auto existing = client.facilityDefinitions.find(defineId);
  // Only a new id counts against the cap; existing definitions can still grow up to their own path
  // limit.
  if (existing == client.facilityDefinitions.end() &&
      client.facilityDefinitions.size() >= kMaxDefinitionsPerClient) {
    return {SIMCONNECT_EXCEPTION_TOO_MANY_REQUESTS, 1};
  }
  FacilityDefinition& definition = client.facilityDefinitions[defineId];
  if (definition.size() >= kMaxFacilityPathsPerDefinition) return {SIMCONNECT_EXCEPTION_TOO_MANY_REQUESTS, 1};
  switch (definition.add(path)) {
    case FacilityDefinition::Added::kOk:
      return {};
    case FacilityDefinition::Added::kUnknown:
      return {SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED, 2};
    case FacilityDefinition::Added::kMisplaced:
      return {SIMCONNECT_EXCEPTION_DEFINITION_ERROR, 2};
  }
  return {};
}

Simulation::Outcome Simulation::requestFacilityData(Client& client, Reader& in, Args& args) {
  const std::uint32_t defineId = in.u32().value_or(0);
  const std::uint32_t requestId = in.u32().value_or(0);
  const std::string icao = in.str().value_or("");
  const std::string region = in.str().value_or("");
  if (!complete(in)) return malformed();
  args = {{"definition", std::to_string(defineId)},
          {"request", std::to_string(requestId)},
          {"icao", icao},
          {"region", region}};
  auto found = client.facilityDefinitions.find(defineId);
  // Tested before emptiness, because a definition whose very first path was turned down can be
  // both refused and empty and should report the definition error.
  if (found != client.facilityDefinitions.end() && found->second.refused()) {
    return {SIMCONNECT_EXCEPTION_DEFINITION_ERROR, 1};
  }
  if (found == client.facilityDefinitions.end() || found->second.empty()) {
    return {SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 1};
  }
  // Bounds the replies waiting in this client's queue, including the one being sent.
  if (client.streams.size() >= kMaxQueuedFacilityReplies) return {SIMCONNECT_EXCEPTION_TOO_MANY_REQUESTS, 2};
  // An airport the simulator does not have answers with the end message alone.
  client.streams.emplace_back(found->second.snapshot(), world_.findAirport(icao, region), requestId);
  args.emplace_back("found", world_.findAirport(icao, region) ? "1" : "0");
  // Starts sending at once; what does not fit under the watermark stays in the queue for a later
  // call.
  pump(client.id);
  return {};
}

// Takes an id and looks the client up anew, so a call for a client that has gone does nothing.
void Simulation::pump(std::uint32_t clientId) {
  auto it = clients_.find(clientId);
  if (it == clients_.end() || quitting_) return;
  Client& client = it->second;
  Message message;
  // The level is checked before each message, so the queue can pass 262144 bytes by the last
  // message added. Records are produced only as room allows, which keeps a large reply from piling
  // up in memory.
  while (!client.streams.empty() && client.link != nullptr && client.link->queuedBytes() < kPumpWatermark) {
    // Only the front stream is read, and it is removed once it has no more messages, so replies go
    // out whole and in the order of their requests.
    if (client.streams.front().next(message)) {
      send(client, std::move(message));
    } else {
      client.streams.pop_front();
    }
  }
}

}  // namespace simhost
