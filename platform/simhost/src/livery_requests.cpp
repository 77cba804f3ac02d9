// The installed titles and liveries, split over as many messages as the settings ask for.
#include "simulation.h"

#include <algorithm>

#include "simconnect_api.h"

namespace simhost {
namespace {

using simconnect::wire::Reader;

}  // namespace

// The list comes from the user's own aircraft or from the catalogue, then goes out in numbered
// parts that share one request id. The fields read here fall back to 0, so they count only once
// complete() has accepted the request.
Simulation::Outcome Simulation::enumerateLiveries(Client& client, Reader& in, Args& args) {
  const std::uint32_t requestId = in.u32().value_or(0);
  const std::uint32_t type = in.u32().value_or(0);
  if (!complete(in)) return malformed();
  args = {{"request", std::to_string(requestId)}, {"type", std::to_string(type)}};
  if (type > SIMCONNECT_SIMOBJECT_TYPE_GROUND) return {SIMCONNECT_EXCEPTION_INVALID_ENUM, 2};
  std::vector<std::pair<std::string, std::string>> entries;
  if (type == SIMCONNECT_SIMOBJECT_TYPE_USER) {
    entries.emplace_back(world_.user().title, world_.user().livery);
  } else {
    entries = world_.catalogue().liveries(type);
  }
  // At least one entry per message, as a setting of 0 would make the division below divide by
  // zero.
  const std::size_t perPart = std::max<std::uint32_t>(1, settings_.liveryEntriesPerMessage);
  // Rounds up: 250 entries at 100 a message give (250 + 99) / 100 = 3 parts, the last holding 50.
  // An empty list gives 0, raised to 1, so the client still gets a reply.
  const std::size_t parts = std::max<std::size_t>(1, (entries.size() + perPart - 1) / perPart);
  for (std::size_t part = 0; part < parts; ++part) {
    const std::size_t begin = part * perPart;
    const std::size_t end = std::min(entries.size(), begin + perPart);
    send(client,
         messages::liveryList(requestId, static_cast<std::uint32_t>(part), static_cast<std::uint32_t>(parts),
                              std::span(entries).subspan(begin, end - begin)));
  }
  args.emplace_back("entries", std::to_string(entries.size()));
  args.emplace_back("parts", std::to_string(parts));
  return {};
}

}  // namespace simhost
