/*
 * Answers one text frame from a client. handleText compares the text with fixed words and prefixes
 * in turn, and whatever matches none goes to relay, which hands it to the command monitor. Replies
 * go out through the client registry, locked for the send, while other requests just leave an id,
 * a code or a flag in the shared BridgeState. A relayed command keeps that lock until its answer
 * or timeout, so sends from other frames wait behind it.
 */
#include "handlers.h"

#include <boost/asio/use_awaitable.hpp>

#include <charconv>
#include <cstdio>

#include "config/fatal.h"
#include "config/logger.h"

namespace aerohub {
namespace {
constexpr const char* kLogModule = "aerohub::handlers";

namespace asio = boost::asio;

constexpr std::string_view kBusy = "{\"response\":\"busy\"}";

bool startsWith(std::string_view text, std::string_view prefix) {
  // substr clamps its length, so a text shorter than the prefix compares unequal instead of
  // throwing.
  return text.substr(0, prefix.size()) == prefix;
}

std::string argumentAfterColon(std::string_view text) {
  // Only the first colon splits: "FacilitiesJson:A:B" gives "A:B". Without a colon, npos + 1 wraps
  // to 0 and the whole text comes back.
  return std::string(text.substr(text.find(':') + 1));
}

asio::awaitable<void> reply(HandlerContext& ctx, const std::string& id, std::string text) {
  auto clients = co_await ctx.registry->lockAsync();
  clients.sendTo(id, std::move(text));
}

asio::awaitable<void> replay(HandlerContext& ctx, const std::string& id, const std::string& text,
                             const std::function<Result<void, std::string>(const std::string&)>& hook) {
  const std::string icao = argumentAfterColon(text);
  // The hook runs before reply takes the registry lock, so this coroutine does not hold the
  // registry during a slow rebuild.
  auto done = hook ? hook(icao) : Result<void, std::string>(std::string("airport replay is not available"));
  if (!done) {
    // No "JsonFacilityReady": the client sees the request unanswered, as a missing dump means.
    AH_WARN("unable to rebuild airport {} from its raw dump: {}", icao, done.error());
    co_return;
  }
  co_await reply(ctx, id, "JsonFacilityReady");
}

void requestAiData(BridgeState& s, std::uint32_t objectId) {
  // Queued ids are taken whole by the collector's next pass, so nothing here waits for it.
  if (!s.aiRequestQueue.push(objectId)) {
    AH_WARN("no simulator connection: AI data request for object {} dropped", objectId);
  }
}

// Hands a generic command to the command monitor and answers with its result, all under the
// registry lock.
asio::awaitable<void> relay(HandlerContext& ctx, const std::string& id, const std::string& text) {
  CommandRelay& commands = ctx.state->commandRelay;
  auto clients = co_await ctx.registry->lockAsync();
  // The client may have left while this coroutine waited for the lock; its command is then dropped
  // before it reaches the monitor.
  if (clients.entries().count(id) == 0) {
    AH_WARN("Server: No Sender found");
    co_return;
  }
  // The registry lock is held from before this test until the answer, so two relay calls cannot
  // both see an idle monitor and submit.
  if (commands.busy()) {
    clients.sendTo(id, std::string(kBusy));
    co_return;
  }
  if (text.find("command") == std::string::npos) {
    std::fprintf(stdout, "Illegal message seen: %s, returning bad request message\n", text.c_str());
    std::fflush(stdout);
    clients.sendTo(id, "bad request - ignored");
    co_return;
  }
  commands.submit(text);
  auto answer =
      co_await commands.awaitAnswer(std::chrono::steady_clock::now() + ctx.relayTimeout, asio::use_awaitable);
  if (!answer) AH_WARN("relayed command not completed in {} ms: {}", ctx.relayTimeout.count(), text);
  clients.sendTo(id, answer ? std::move(*answer) : std::string(CommandRelay::kNoData));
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

asio::awaitable<void> handleText(const std::string& text, const std::string& id, HandlerContext& ctx) {
  BridgeState& s = *ctx.state;
  if (text == "GetData") {
    auto clients = co_await ctx.registry->lockAsync();
    clients.sendTo(id, s.ownAircraftMessage.get());
  } else if (text == "ping") {
    co_await reply(ctx, id, "pong");
  } else if (text == "Quit") {
    endProcess(0);
  } else if (text == "KeyBindReload") {
    s.keyBindingsReloadRequested.exchange(true);
  } else if (text.find("SetFrequency:") != std::string::npos) {
    // Consumed without effect.
  } else if (startsWith(text, "FacilitiesJson:")) {
    co_await replay(ctx, id, text, ctx.hooks.replayAirport);
  } else if (startsWith(text, "TrafficFacilitiesJson:")) {
    co_await replay(ctx, id, text, ctx.hooks.replayTraffic);
  } else if (text == "GetFacilitiesData") {
    auto clients = co_await ctx.registry->lockAsync();
    clients.sendTo(id, s.facilityRequests.takeReadyMessage().value_or("NO_FACILITY_DATA_READY"));
  } else if (startsWith(text, "LoadFacilitiesData:")) {
    std::string icao = argumentAfterColon(text);
    AH_DEBUG("icao code extracted from LoadFacilitiesData is: {}", icao);
    s.facilityRequests.requestAirport(std::move(icao));
  } else if (startsWith(text, "LoadTrafficFacilitiesData:")) {
    s.facilityRequests.requestTraffic(argumentAfterColon(text));
  } else if (startsWith(text, "RequestAIInfoData:")) {
    requestAiData(s, parseAiRequestId(text));
  } else {
    // Unknown texts without the word "command" also come here and get the bad-request answer.
    co_await relay(ctx, id, text);
  }
}

}  // namespace aerohub
