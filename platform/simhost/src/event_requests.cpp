// Client events: mapping to simulator events, transmitting them, notification groups.
#include "simulation.h"

#include "sim_events.h"
#include "simconnect_api.h"

namespace simhost {
namespace {

using simconnect::wire::Reader;

}  // namespace

// Ties a client's own event id to the canonical form of an event name. An id can be mapped only
// once; a second attempt is refused even for the same name.
Simulation::Outcome Simulation::mapEvent(Client& client, Reader& in, Args& args) {
  const std::uint32_t eventId = in.u32().value_or(0);
  const std::string name = in.str().value_or("");
  if (!complete(in)) return malformed();
  args = {{"event_id", std::to_string(eventId)}, {"event", name}};
  auto canonical = canonicalEventName(name);
  if (!canonical) return {SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED, 2};
  if (client.events.contains(eventId)) return {SIMCONNECT_EXCEPTION_EVENT_ID_DUPLICATE, 1};
  client.events[eventId] = *canonical;
  return {};
}

Simulation::Outcome Simulation::transmitEvent(Client& client, Reader& in, Args& args) {
  const std::uint32_t objectId = in.u32().value_or(0);
  const std::uint32_t eventId = in.u32().value_or(0);
  const std::uint32_t data = in.u32().value_or(0);
  const std::uint32_t group = in.u32().value_or(0);
  const std::uint32_t flags = in.u32().value_or(0);
  if (!complete(in)) return malformed();
  auto mapped = client.events.find(eventId);
  const std::string name = mapped == client.events.end() ? std::string() : mapped->second;
  // Filled in before the lookups are judged, so the arguments of a failed call are set too, with
  // an empty name for an unmapped id.
  args = {{"object", std::to_string(objectId)},
          {"event_id", std::to_string(eventId)},
          {"event", name},
          {"data", std::to_string(data)},
          {"group", std::to_string(group)},
          {"flags", std::to_string(flags)}};
  if (mapped == client.events.end()) return {SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 2};
  SimObject* object = world_.find(objectId);
  if (object == nullptr) return {SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 1};
  // The object is changed before anyone is told, so subscribers hear of an event that has already
  // taken effect. The sender is notified as well if one of its groups holds the event.
  applyEvent(world_, *object, name, data);
  notifySubscribers(name, data);
  return {};
}

// Accepts an event id that is not mapped yet: notifySubscribers() looks the mapping up at each
// event, so the entry takes effect once the id is mapped.
Simulation::Outcome Simulation::addToGroup(Client& client, Reader& in, Args& args) {
  const std::uint32_t group = in.u32().value_or(0);
  const std::uint32_t eventId = in.u32().value_or(0);
  const std::uint32_t maskable = in.u32().value_or(0);
  if (!complete(in)) return malformed();
  auto mapped = client.events.find(eventId);
  args = {{"group", std::to_string(group)},
          {"event_id", std::to_string(eventId)},
          {"event", mapped == client.events.end() ? std::string() : mapped->second},
          {"maskable", std::to_string(maskable)}};
  client.groups.emplace(group, eventId);
  return {};
}

// Matches by canonical name because ids belong to each client: two clients may use 5 and 9 for the
// same event, and each gets its own id back. An event in two groups of one client is sent twice,
// once per group.
void Simulation::notifySubscribers(const std::string& eventName, std::uint32_t data) {
  for (auto& [id, client] : clients_) {
    for (const auto& [group, eventId] : client.groups) {
      auto mapped = client.events.find(eventId);
      if (mapped != client.events.end() && mapped->second == eventName) {
        send(client, messages::event(group, eventId, data));
      }
    }
  }
}

// Raises an event by name without any client mapping, then takes the same two steps as
// transmitEvent().
bool Simulation::fireEvent(std::string_view name, std::uint32_t data, std::uint32_t objectId) {
  auto canonical = canonicalEventName(name);
  SimObject* object = world_.find(objectId);
  // An empty canonical name passes in mapEvent() but is turned down here.
  if (!canonical || canonical->empty() || object == nullptr) return false;
  applyEvent(world_, *object, *canonical, data);
  notifySubscribers(*canonical, data);
  return true;
}

}  // namespace simhost
