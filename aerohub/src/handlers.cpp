#include "handlers.h"

#include <boost/asio/use_awaitable.hpp>

#include <charconv>
#include <cstdio>

#include "config/fatal.h"
#include "config/logger.h"
#include "web/airport_file.h"
#include "ws/command_words.h"

namespace aerohub {
namespace {
constexpr const char* kLogModule = "aerohub::handlers";

namespace asio = boost::asio;

constexpr std::string_view kBusy = R"({"response":"busy"})";

std::string argumentAfterColon(std::string_view text) {
  return std::string(text.substr(text.find(command_words::kArgumentSeparator) + 1));
}

void reply(const ClientEntry& self, std::string text) {
  if (self.sender) self.sender->send(makePayload(std::move(text)));
}

void replay(const ClientEntry& self, const std::string& text,
            const std::function<Result<void, std::string>(const std::string&)>& hook) {
  const std::string icao = argumentAfterColon(text);
  auto done = hook ? hook(icao) : Result<void, std::string>(std::string("airport replay is not available"));
  if (!done) {
    // No "JsonFacilityReady": the client sees the request unanswered, as a missing dump means.
    AH_WARN("unable to rebuild airport {} from its raw dump: {}", icao, done.error());
    return;
  }
  reply(self, "JsonFacilityReady");
}

void requestAiData(BridgeState& s, std::uint32_t objectId) {
  // Queued ids are taken whole by the collector's next pass, so nothing here waits for it.
  if (!s.aiRequestQueue.push(objectId)) {
    AH_WARN("no simulator connection: AI data request for object {} dropped", objectId);
  }
}

// Hands a generic command to the command monitor and answers with its result. Relays take turns,
// so a second one waits for the first to be answered (and is not told "busy"); nobody else waits.
asio::awaitable<void> relay(HandlerContext& ctx, const ClientEntry& self, const std::string& text) {
  if (!self.sender) {
    AH_WARN("Server: No Sender found");
    co_return;
  }
  CommandRelay& commands = ctx.state->commandRelay;
  const CommandRelay::Turn turn = co_await commands.awaitTurn(asio::use_awaitable);
  if (commands.busy()) {
    reply(self, std::string(kBusy));
    co_return;
  }
  if (text.find("command") == std::string::npos) {
    std::fprintf(stdout, "Illegal message seen: %s, returning bad request message\n", text.c_str());
    std::fflush(stdout);
    reply(self, "bad request - ignored");
    co_return;
  }
  commands.submit(text);
  auto answer =
      co_await commands.awaitAnswer(std::chrono::steady_clock::now() + ctx.relayTimeout, asio::use_awaitable);
  if (!answer) AH_WARN("relayed command not completed in {} ms: {}", ctx.relayTimeout.count(), text);
  reply(self, answer ? std::move(*answer) : std::string(CommandRelay::kNoData));
}

}  // namespace

std::uint32_t parseAiRequestId(std::string_view text) {
  const auto colon = text.find(':');
  // A missing colon or a second one makes the request malformed, so "RequestAIInfoData:1:2" gives
  // 0.
  if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos) return 0;
  std::string_view arg = text.substr(colon + 1);
  constexpr std::string_view kSpace = " \t\r\n\f\v";
  const auto first = arg.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return 0;
  arg = arg.substr(first, arg.find_last_not_of(kSpace) - first + 1);
  // from_chars takes no plus sign, so one is stripped here: " +42 " is trimmed to "+42" and read
  // as 42, while "++42" still fails.
  if (!arg.empty() && arg.front() == '+') arg.remove_prefix(1);
  if (arg.empty()) return 0;
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), value);
  // The whole argument must be digits that fit: "12x" stops early, "-1" does not parse and
  // 4294967296 overflows, so each gives 0, the same result as a literal 0.
  if (ec != std::errc() || end != arg.data() + arg.size()) return 0;
  return value;
}

asio::awaitable<void> handleText(const std::string& text, const ClientEntry& self, HandlerContext& ctx) {
  using namespace command_words;
  BridgeState& s = *ctx.state;
  if (text == kGetData) {
    reply(self, s.ownAircraftMessage.get());
  } else if (text == kPing) {
    reply(self, "pong");
  } else if (text == kQuit) {
    endProcess(0);
  } else if (text == kKeyBindReload) {
    s.keyBindingsReloadRequested.exchange(true);
  } else if (containsWord(text, kSetFrequency)) {
    // Consumed without effect.
  } else if (startsWithWord(text, kFacilitiesJson)) {
    replay(self, text, ctx.hooks.replayAirport);
  } else if (startsWithWord(text, kTrafficFacilitiesJson)) {
    replay(self, text, ctx.hooks.replayTraffic);
  } else if (text == kGetFacilitiesData) {
    reply(self, s.facilityRequests.takeReadyMessage().value_or("NO_FACILITY_DATA_READY"));
  } else if (startsWithWord(text, kLoadFacilitiesData)) {
    std::string icao = argumentAfterColon(text);
    AH_DEBUG("icao code extracted from LoadFacilitiesData is: {}", icao);
    s.facilityRequests.requestAirport(std::move(icao));
  } else if (startsWithWord(text, kLoadTrafficFacilitiesData)) {
    s.facilityRequests.requestTraffic(argumentAfterColon(text));
  } else if (startsWithWord(text, kRequestAiInfoData)) {
    requestAiData(s, parseAiRequestId(text));
  } else if (startsWithWord(text, kGetAirportFile)) {
    const std::string icao = argumentAfterColon(text);
    reply(self,
          web::airportFileMessage(icao, ctx.hooks.airportFile ? ctx.hooks.airportFile(icao) : std::nullopt));
  } else {
    co_await relay(ctx, self, text);
  }
}

}  // namespace aerohub
