/*
 * Drives the WebSocket connections of a load run as coroutines: pollers that time GetData round
 * trips, a commander that relays commands, and a requester whose AI requests cause pushes to the
 * clients. Each connects, proves its registration with a ping and then moves from stage to stage
 * when the controlling thread sets a flag in RunControl: go, stopSending, drain, closeNow. In
 * return they raise counters and flags that thread waits for. Pushes can arrive between a request
 * and its reply, so reads go through a helper that counts them and passes on the first other text.
 * The abandon flag ends the waiting at any stage.
 */
#include "load_clients.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

namespace aerohub::load {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using WsStream = websocket::stream<beast::tcp_stream>;
using namespace std::chrono_literals;

constexpr std::string_view kPushPrefix = R"({"response":"AiCraftData","object_id":)";
constexpr std::string_view kOwnAircraftPrefix = R"({"response":"OwnselfData")";
constexpr std::string_view kCommand = R"({"command":"refresh"})";
// The first relayed command after the bridge starts is answered "{}", every later one "no_data".
constexpr std::string_view kFirstAnswer = "{}";
constexpr std::string_view kLaterAnswer = R"({"response":"no_data"})";
constexpr std::string_view kBusy = R"({"response":"busy"})";
constexpr auto kConnectTimeout = 20s;
constexpr auto kPhasePoll = 5ms;
constexpr auto kRequesterSlice = 50ms;

// substr cuts to the length there is, so a text shorter than the prefix, even an empty one, just
// compares unequal.
bool isPush(std::string_view text) {
  return text.substr(0, kPushPrefix.size()) == kPushPrefix;
}

// Call it only on a text isPush accepted, as the prefix is removed unchecked. The digits must be
// followed by a comma: 42 followed by a comma gives 42, while a text that ends after the digits,
// or a number too large for 32 bits, gives nullopt.
std::optional<std::uint32_t> pushObjectId(std::string_view text) {
  text.remove_prefix(kPushPrefix.size());
  std::uint32_t id = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (ec != std::errc() || end == text.data() + text.size() || *end != ',') return std::nullopt;
  return id;
}

// "No Data" must match exactly; for the aircraft reply only the beginning is compared, since the
// values after it change.
bool isGetDataReply(std::string_view text) {
  return text == "No Data" || text.substr(0, kOwnAircraftPrefix.size()) == kOwnAircraftPrefix;
}

// Waits until `flag` is set; false when the run was abandoned meanwhile.
asio::awaitable<bool> waitFor(const std::atomic<bool>& flag, const RunControl& control) {
  asio::steady_timer timer(co_await asio::this_coro::executor);
  // The flags are plain atomics set from another thread, which cannot wake a coroutine, so they
  // are polled every 5 ms. The timer suspends only this coroutine, and the other clients on the
  // thread go on meanwhile.
  while (!flag.load()) {
    if (control.abandon.load()) co_return false;
    timer.expires_after(kPhasePoll);
    boost::system::error_code ec;
    co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
  }
  // Abandoning wins even when the awaited flag is set too.
  co_return !control.abandon.load();
}

// A time already past completes the wait at once, which is what lets a late client carry on
// without a pause.
asio::awaitable<void> sleepUntil(Clock::time_point when) {
  asio::steady_timer timer(co_await asio::this_coro::executor, when);
  boost::system::error_code ec;
  co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
}

// Reads one whole message. On failure the result is an empty string, so callers have to look at ec
// to tell it from an empty message.
asio::awaitable<std::string> readText(WsStream& ws, boost::system::error_code& ec) {
  beast::flat_buffer buffer;
  co_await ws.async_read(buffer, asio::redirect_error(asio::use_awaitable, ec));
  co_return ec ? std::string() : beast::buffers_to_string(buffer.data());
}

// The text is sent from the caller's storage without a copy, so that must live until the write has
// completed; awaiting the call directly, as done here, ensures it.
asio::awaitable<void> writeText(WsStream& ws, std::string_view text, boost::system::error_code& ec) {
  ws.text(true);
  co_await ws.async_write(asio::buffer(text.data(), text.size()),
                          asio::redirect_error(asio::use_awaitable, ec));
}

asio::awaitable<void> connect(WsStream& ws, std::uint16_t port, boost::system::error_code& ec) {
  auto& tcp = beast::get_lowest_layer(ws);
  // One deadline of 20 seconds covers both the TCP connection and the WebSocket handshake. It is
  // lifted at the end, or it would cut off the connection in the middle of the run.
  tcp.expires_after(kConnectTimeout);
  co_await tcp.async_connect(asio::ip::tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port),
                             asio::redirect_error(asio::use_awaitable, ec));
  // A request that follows a push leaves at once rather than after the push's acknowledgement.
  if (!ec) tcp.socket().set_option(asio::ip::tcp::no_delay(true), ec);
  if (ec) co_return;
  co_await ws.async_handshake("127.0.0.1:" + std::to_string(port), "/sim_data",
                              asio::redirect_error(asio::use_awaitable, ec));
  // From here on the WebSocket layer keeps its own time; the run's phases bound every wait.
  tcp.expires_never();
}

// Reads until the text that is not a push, counting the pushes on the way.
asio::awaitable<std::string> readReply(WsStream& ws, ClientFigures& figures, const RunControl& control,
                                       boost::system::error_code& ec) {
  for (;;) {
    std::string text = co_await readText(ws, ec);
    if (ec) co_return std::string();
    if (!isPush(text)) co_return text;
    ++figures.pushes;
    const auto id = pushObjectId(text);
    // A push for an object not on the list, or with an unreadable number, is counted as stray in
    // addition to the total.
    if (!id || std::find(control.aiObjects.begin(), control.aiObjects.end(), *id) == control.aiObjects.end())
      ++figures.strayPushes;
  }
}

// "ping" answered by "pong": the bridge has registered this connection, so it hears every push.
asio::awaitable<bool> pingPong(WsStream& ws, ClientFigures& figures, const RunControl& control,
                               boost::system::error_code& ec) {
  co_await writeText(ws, "ping", ec);
  if (ec) co_return false;
  const std::string reply = co_await readReply(ws, figures, control, ec);
  if (ec) co_return false;
  // A wrong answer is turned into an error code, so callers that look only at ec, as the commander
  // and the requester do, notice it as well.
  if (reply != "pong") ec = asio::error::invalid_argument;
  co_return reply == "pong";
}

}  // namespace

asio::awaitable<void> runPoller(int index, RunControl& control, ClientFigures& figures) {
  WsStream ws(co_await asio::this_coro::executor);
  boost::system::error_code ec;
  // A client that fails before registering counts as a failed connection, afterwards as dropped.
  // Each failing client thus raises exactly one of the two counters, and the controlling thread
  // can add them to the successes without counting anyone twice.
  const auto fail = [&](const char* where) {
    figures.error = std::string(where) + ": " + ec.message();
    if (figures.registered) {
      figures.dropped = true;
      control.dropped.fetch_add(1);
    } else {
      control.connectFailures.fetch_add(1);
    }
  };

  co_await connect(ws, control.port, ec);
  if (ec) co_return fail("connect");
  if (!co_await pingPong(ws, figures, control, ec)) co_return fail("registration");
  figures.registered = true;
  control.registered.fetch_add(1);
  // An abandoned run ends the coroutine without an error, as the client itself did not fail.
  if (!co_await waitFor(control.go, control)) co_return;

  // Paced clients start spread over one period, so they do not all ask at the same instant.
  const auto period =
      control.rate > 0
          ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / control.rate))
          : Clock::duration::zero();
  // At 4 requests per second the period is 250 ms; client 3 of 10 then starts 250 * 3 / 10 = 75 ms
  // after the first. In the closed loop the period is zero and so is the offset.
  auto next = Clock::now() + (control.clients > 0 ? period * index / control.clients : period);
  while (!control.stopSending.load() && !control.abandon.load()) {
    if (period > Clock::duration::zero()) {
      co_await sleepUntil(next);
      // A client that fell behind does not build up a backlog: due at 250 ms but awake only at 600
      // ms, its next time is max(500, 600) = 600 ms.
      next = std::max(next + period, Clock::now());
      // The stop may have come during the sleep, and a request sent now would start another round
      // trip after the end of the load.
      if (control.stopSending.load()) break;
    }
    // Taken before the write, so the latency includes sending as well as any pushes read ahead of
    // the reply.
    const auto sentAt = Clock::now();
    co_await writeText(ws, "GetData", ec);
    if (ec) co_return fail("send");
    ++figures.sent;
    const std::string reply = co_await readReply(ws, figures, control, ec);
    if (ec) co_return fail("receive");
    ++figures.replies;
    if (!isGetDataReply(reply)) ++figures.wrongReplies;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - sentAt).count();
    // Capped at the largest 32-bit value, about 71 minutes in microseconds, so a longer wait does
    // not wrap round to a small figure.
    figures.latencyUs.push_back(
        static_cast<std::uint32_t>(std::min<long long>(us, std::numeric_limits<std::uint32_t>::max())));
  }
  control.loopsDone.fetch_add(1);

  // Every push has been queued by now; the pong comes after the last of them.
  if (!co_await waitFor(control.drain, control)) co_return;
  if (!co_await pingPong(ws, figures, control, ec)) co_return fail("final ping");
  control.drained.fetch_add(1);

  if (!co_await waitFor(control.closeNow, control)) co_return;
  co_await ws.async_close(websocket::close_code::normal, asio::redirect_error(asio::use_awaitable, ec));
  // Counted whether or not the close handshake succeeded, so a failed one does not hold up the
  // wait for all clients to close.
  control.closed.fetch_add(1);
}

asio::awaitable<void> runCommander(RunControl& control, CommanderFigures& figures) {
  WsStream ws(co_await asio::this_coro::executor);
  boost::system::error_code ec;
  ClientFigures heard;  // the pushes it reads past are not its figures
  const auto fail = [&](const char* where) {
    figures.error = std::string("commander ") + where + ": " + ec.message();
    control.commanderFailed = true;
  };
  co_await connect(ws, control.port, ec);
  if (!ec) co_await pingPong(ws, heard, control, ec);
  // Sets every flag the controlling thread may wait for on this client, so a failure here is
  // noticed at once and not through a timeout.
  if (ec) {
    fail("registration");
    control.commanderStopped = true;
    control.commanderClosed = true;
    co_return;
  }
  control.commanderReady = true;

  if (co_await waitFor(control.go, control)) {
    auto due = Clock::now();
    while (!control.stopSending.load() && !control.abandon.load()) {
      const auto sentAt = Clock::now();
      co_await writeText(ws, kCommand, ec);
      if (ec) {
        fail("send");
        // Leaves the loop rather than the coroutine, so that commanderStopped and commanderClosed
        // are still set below.
        break;
      }
      ++figures.sent;
      const std::string reply = co_await readReply(ws, heard, control, ec);
      if (ec) {
        fail("receive");
        break;
      }
      if (reply == kFirstAnswer || reply == kLaterAnswer) {
        ++figures.answered;
      } else if (reply == kBusy) {
        ++figures.busy;
      } else {
        ++figures.other;
      }
      const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - sentAt).count();
      figures.latencyUs.push_back(
          static_cast<std::uint32_t>(std::min<long long>(us, std::numeric_limits<std::uint32_t>::max())));
      // An answer slower than the interval delays the next command; none is sent twice as fast.
      due = std::max(due + control.commandInterval, Clock::now());
      // Sleeping in slices of at most 50 ms lets a stop be noticed soon even when the command
      // interval is long.
      while (Clock::now() < due && !control.stopSending.load() && !control.abandon.load())
        co_await sleepUntil(std::min(due, Clock::now() + kRequesterSlice));
    }
  }
  control.commanderStopped = true;
  // After a failed send or receive the connection is broken, so the close handshake is skipped.
  if (!ec && co_await waitFor(control.closeNow, control)) {
    co_await ws.async_close(websocket::close_code::normal, asio::redirect_error(asio::use_awaitable, ec));
  }
  control.commanderClosed = true;
}

asio::awaitable<void> runAiRequester(RunControl& control, std::vector<std::uint64_t>& pushesPerObject,
                                     std::string& error) {
  // Shared with the reader spawned below, so the stream lives until both coroutines have let go of
  // it. Only the reader reads once it runs; this coroutine writes and closes. Beast allows one
  // read and one write at the same time on a stream.
  auto ws = std::make_shared<WsStream>(co_await asio::this_coro::executor);
  boost::system::error_code ec;
  ClientFigures unused;
  co_await connect(*ws, control.port, ec);
  if (!ec) co_await pingPong(*ws, unused, control, ec);
  if (ec) {
    error = "AI requester: " + ec.message();
    control.requesterFailed = true;
    co_return;
  }
  control.requesterReady = true;

  // The reader runs beside the requests, as the pushes come whenever the collector answers.
  auto readerDone = std::make_shared<std::atomic<bool>>(false);
  // The lambda captures nothing and takes all it needs as parameters: these are kept in the
  // coroutine's frame, while captures would go with the temporary lambda object as soon as the
  // coroutine first suspends. The objects passed by reference must outlive the reader.
  asio::co_spawn(
      co_await asio::this_coro::executor,
      [](std::shared_ptr<WsStream> stream, RunControl& c, std::vector<std::uint64_t>& perObject,
         std::string& err, std::shared_ptr<std::atomic<bool>> done) -> asio::awaitable<void> {
        for (;;) {
          boost::system::error_code readError;
          const std::string text = co_await readText(*stream, readError);
          if (readError) {
            // Once closing has begun, a failing read is the expected end of the stream and not an
            // error of the run.
            if (!c.closeNow.load()) {
              err = "AI requester: " + readError.message();
              c.requesterFailed = true;
            }
            break;
          }
          if (!isPush(text)) continue;
          const auto id = pushObjectId(text);
          const auto at = id ? std::find(c.aiObjects.begin(), c.aiObjects.end(), *id) : c.aiObjects.end();
          // A push for an object not on the list has no place in the per-object counts but still
          // adds to the total seen.
          if (at != c.aiObjects.end()) ++perObject[static_cast<std::size_t>(at - c.aiObjects.begin())];
          c.aiPushesSeen.fetch_add(1);
        }
        *done = true;
      }(ws, control, pushesPerObject, error, readerDone),
      asio::detached);

  if (co_await waitFor(control.go, control)) {
    std::size_t next = 0;
    auto due = Clock::now();
    while (!control.stopSending.load() && !control.abandon.load()) {
      const std::string request = "RequestAIInfoData:" + std::to_string(control.aiObjects[next]);
      co_await writeText(*ws, request, ec);
      if (ec) {
        error = "AI requester: " + ec.message();
        control.requesterFailed = true;
        break;
      }
      control.aiRequestsSent.fetch_add(1);
      // Objects are asked about in turn: with three of them the indices run 0, 1, 2, 0. The list
      // must not be empty.
      next = (next + 1) % control.aiObjects.size();
      // The due time moves in fixed steps from the start, not from the last send, so small delays
      // do not add up: with a 100 ms interval the requests stay due at 100, 200 and 300 ms.
      due += control.aiInterval;
      // In slices: a long interval must not outlast the run.
      while (Clock::now() < due && !control.stopSending.load() && !control.abandon.load())
        co_await sleepUntil(std::min(due, Clock::now() + kRequesterSlice));
    }
  }
  if (co_await waitFor(control.closeNow, control)) {
    co_await ws->async_close(websocket::close_code::normal, asio::redirect_error(asio::use_awaitable, ec));
  }
  // The close completes the pending read; the reader holds the stream until then.
  while (!*readerDone && !control.abandon.load()) co_await sleepUntil(Clock::now() + kPhasePoll);
  // Set last, after the wait for the reader, so in an orderly close the requester counts as closed
  // only when its reader has finished with the shared counters.
  control.requesterClosed = true;
}

}  // namespace aerohub::load
