#include "handlers.h"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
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
constexpr std::string_view kNoData = "{\"response\":\"no_data\"}";

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string argumentAfterColon(std::string_view text) {
  return std::string(text.substr(text.find(':') + 1));
}

asio::awaitable<void> sleepFor(std::chrono::milliseconds d) {
  asio::steady_timer timer(co_await asio::this_coro::executor, d);
  boost::system::error_code ec;
  co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
}

asio::awaitable<void> reply(HandlerContext& ctx, const std::string& id, std::string text) {
  auto clients = co_await ctx.registry->lockAsync();
  clients.sendTo(id, std::move(text));
}

asio::awaitable<void> replay(HandlerContext& ctx, const std::string& id, const std::string& text,
                             const std::function<Result<void, std::string>(const std::string&)>& hook) {
  const std::string icao = argumentAfterColon(text);
  auto done = hook ? hook(icao) : Result<void, std::string>(std::string("airport replay is not available"));
  if (!done) {
    // No "JsonFacilityReady": the client sees the request unanswered, as a missing dump means.
    AH_WARN("unable to rebuild airport {} from its raw dump: {}", icao, done.error());
    co_return;
  }
  co_await reply(ctx, id, "JsonFacilityReady");
}

asio::awaitable<void> requestAiData(HandlerContext& ctx, std::uint32_t objectId) {
  BridgeState& s = *ctx.state;
  if (!s.collectorRunning.load()) {
    AH_WARN("no simulator connection: AI data request for object {} dropped", objectId);
    co_return;
  }
  const auto deadline = std::chrono::steady_clock::now() + ctx.aiRequestTimeout;
  while (s.aiRequestPending.load()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      AH_WARN("collector did not take the previous AI data request: request for object {} dropped", objectId);
      co_return;
    }
    co_await sleepFor(std::chrono::milliseconds(10));
  }
  std::lock_guard queue(s.aiRequestQueue.mutex);
  s.aiRequestQueue.value.push_back(objectId);
  s.aiRequestPending.exchange(true);
}

// Hands a generic command to the command monitor and answers with its result, all under the
// registry lock.
asio::awaitable<void> relay(HandlerContext& ctx, const std::string& id, const std::string& text) {
  BridgeState& s = *ctx.state;
  auto clients = co_await ctx.registry->lockAsync();
  if (clients.entries().count(id) == 0) {
    AH_WARN("Server: No Sender found");
    co_return;
  }
  if (s.commandPending.load()) {
    clients.sendTo(id, std::string(kBusy));
    s.responseReady.exchange(false);
    co_return;
  }
  if (text.find("command") == std::string::npos) {
    std::fprintf(stdout, "Illegal message seen: %s, returning bad request message\n", text.c_str());
    std::fflush(stdout);
    clients.sendTo(id, "bad request - ignored");
    co_return;
  }
  {
    std::lock_guard slot(s.commandSlot.mutex);
    s.commandSlot.value = text;
    s.commandPending.exchange(true);
  }
  const auto deadline = std::chrono::steady_clock::now() + ctx.relayTimeout;
  bool completed = false;
  for (;;) {
    // Pending before ready: the monitor sets ready first, so a cleared pending with ready still
    // false means the command was dropped, not completed.
    const bool pending = s.commandPending.load();
    if (s.responseReady.load()) {
      completed = true;
      break;
    }
    if (!pending) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      // The monitor holds the slot while it works; once we hold it, it is either done or has not
      // started, and then the command is withdrawn.
      std::lock_guard slot(s.commandSlot.mutex);
      completed = s.responseReady.load();
      if (!completed) {
        s.commandPending.exchange(false);
        AH_WARN("relayed command not completed in {} ms: {}", ctx.relayTimeout.count(), text);
      }
      break;
    }
    co_await sleepFor(std::chrono::milliseconds(100));
  }
  if (!completed) {
    clients.sendTo(id, std::string(kNoData));
    co_return;
  }
  std::string answer;
  {
    std::lock_guard slot(s.responseSlot.mutex);
    answer = std::exchange(s.responseSlot.value, std::string(kNoData));
  }
  clients.sendTo(id, std::move(answer));
  s.responseReady.exchange(false);
}

}  // namespace

std::uint32_t parseAiRequestId(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos) return 0;
  std::string_view arg = text.substr(colon + 1);
  constexpr std::string_view kSpace = " \t\r\n\f\v";
  const auto first = arg.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return 0;
  arg = arg.substr(first, arg.find_last_not_of(kSpace) - first + 1);
  if (!arg.empty() && arg.front() == '+') arg.remove_prefix(1);
  if (arg.empty()) return 0;
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), value);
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
    if (s.facilityMessageReady.exchange(false)) {
      clients.sendTo(id, s.facilityReadyMessage.get());
    } else {
      clients.sendTo(id, "NO_FACILITY_DATA_READY");
    }
  } else if (startsWith(text, "LoadFacilitiesData:")) {
    std::lock_guard icao(s.requestedAirportIcao.mutex);
    s.requestedAirportIcao.value = argumentAfterColon(text);
    AH_DEBUG("icao code extracted from LoadFacilitiesData is: {}", s.requestedAirportIcao.value);
    s.trafficModeSelected.exchange(false);
    s.facilityRequestPending.exchange(true);
  } else if (startsWith(text, "LoadTrafficFacilitiesData:")) {
    std::lock_guard queue(s.trafficIcaoQueue.mutex);
    s.trafficIcaoQueue.value.push_back(argumentAfterColon(text));
    s.trafficModeSelected.exchange(true);
    s.facilityRequestPending.exchange(true);
  } else if (startsWith(text, "RequestAIInfoData:")) {
    co_await requestAiData(ctx, parseAiRequestId(text));
  } else {
    co_await relay(ctx, id, text);
  }
}

}  // namespace aerohub
