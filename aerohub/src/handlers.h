#pragma once

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "manager/client_registry.h"
#include "manager/shared_state.h"
#include "utils/result.h"

namespace aerohub {

// Work that lives in other subsystems; unset hooks answer with an error.
struct HandlerHooks {
  // Rebuilds the generated airport (or traffic) file from its raw dump; the error says why not.
  std::function<Result<void, std::string>(const std::string& icao)> replayAirport;
  std::function<Result<void, std::string>(const std::string& icao)> replayTraffic;
  // The generated airport file of a plain airport code, when there is one.
  std::function<std::optional<std::string>(const std::string& icao)> airportFile;
};

struct HandlerContext {
  // Where connections register; the handlers themselves reply to their own client only.
  std::shared_ptr<ClientRegistry> registry;
  BridgeState* state = nullptr;
  HandlerHooks hooks;
  // How long a relayed command may wait for the command monitor before its client is answered
  // without it; relays queued behind it wait that long at most for each one ahead.
  std::chrono::milliseconds relayTimeout{5000};
};

// Applies the first rule that matches one text frame from client `self`, answering on its sender.
boost::asio::awaitable<void> handleText(const std::string& text, const ClientEntry& self,
                                        HandlerContext& ctx);

// The object id of "RequestAIInfoData:<id>": 0 for anything that is not one unsigned 32-bit number.
std::uint32_t parseAiRequestId(std::string_view text);

}  // namespace aerohub
