// 100 WebSocket clients polling "GetData" against the bridge's route, next to a bare echo server
// built the same way, in one run. Prints round trips per second and latency percentiles.
#include <spdlog/spdlog.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include "handlers.h"
#include "ws.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kClients = 100;
// With 100 clients this makes 30000 round trips for one call of measure.
constexpr int kRoundTripsPerClient = 300;

// Serves one connection until an error, which includes the client's close. redirect_error puts
// failures into ec instead of throwing, so the coroutine simply returns and its socket is closed
// with it.
asio::awaitable<void> echoSession(tcp::socket socket) {
  websocket::stream<beast::tcp_stream> ws(std::move(socket));
  boost::system::error_code ec;
  co_await ws.async_accept(asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return;
  for (;;) {
    // A new buffer for each message keeps earlier messages out of the reply.
    beast::flat_buffer buf;
    co_await ws.async_read(buf, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return;
    ws.text(true);
    co_await ws.async_write(buf.data(), asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return;
  }
}

asio::awaitable<void> echoServer(tcp::acceptor acceptor) {
  for (;;) {
    boost::system::error_code ec;
    // Two threads run the server, so each connection gets its own strand, on which its handlers
    // cannot run at the same time.
    tcp::socket socket(asio::make_strand(acceptor.get_executor()));
    co_await acceptor.async_accept(socket, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return;
    // Taken before the call because the order in which arguments are evaluated is not fixed, and
    // the socket may already have been moved from.
    auto ex = socket.get_executor();
    asio::co_spawn(ex, echoSession(std::move(socket)), asio::detached);
  }
}

// Sends one request at a time and waits for its reply, so the throughput follows from the latency.
// The vector and the counter are references that must outlive the coroutine; they need no lock
// because measure runs all clients on one thread.
asio::awaitable<void> pollingClient(std::uint16_t port, std::vector<double>& latenciesUs, int& failures) {
  auto ex = co_await asio::this_coro::executor;
  websocket::stream<beast::tcp_stream> ws(ex);
  boost::system::error_code ec;
  co_await beast::get_lowest_layer(ws).async_connect(tcp::endpoint{asio::ip::make_address("127.0.0.1"), port},
                                                     asio::redirect_error(asio::use_awaitable, ec));
  // Sends small frames at once instead of letting TCP hold them back to merge them, which would
  // distort the latencies.
  if (!ec) beast::get_lowest_layer(ws).socket().set_option(tcp::no_delay(true), ec);
  if (!ec)
    co_await ws.async_handshake("127.0.0.1", "/sim_data", asio::redirect_error(asio::use_awaitable, ec));
  if (ec) {
    // A client that never connects counts all its trips as failed, so samples and failures still
    // add up to 30000.
    failures += kRoundTripsPerClient;
    co_return;
  }
  const std::string request = "GetData";
  for (int i = 0; i < kRoundTripsPerClient; ++i) {
    const auto start = Clock::now();
    ws.text(true);
    co_await ws.async_write(asio::buffer(request), asio::redirect_error(asio::use_awaitable, ec));
    beast::flat_buffer buf;
    if (!ec) co_await ws.async_read(buf, asio::redirect_error(asio::use_awaitable, ec));
    // A failed trip leaves no latency sample, and the loop goes on so that the remaining trips are
    // counted too.
    if (ec || buf.size() == 0) {
      ++failures;
      continue;
    }
    latenciesUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  co_await ws.async_close(websocket::close_code::normal, asio::redirect_error(asio::use_awaitable, ec));
}

// The percentiles are in microseconds; the rate counts successful trips only.
struct Figures {
  double roundTripsPerSecond, p50, p99;
  int failures;
};

// Runs all clients to completion against one port. Spawning only queues them, so connecting,
// handshakes and closing fall inside the measured seconds along with the round trips.
Figures measure(std::uint16_t port) {
  asio::io_context clients(1);
  // Sized before any client starts, because each one holds a reference to its element and growth
  // would move them.
  std::vector<std::vector<double>> latencies(kClients);
  int failures = 0;
  for (int i = 0; i < kClients; ++i)
    asio::co_spawn(clients, pollingClient(port, latencies[i], failures), asio::detached);
  const auto start = Clock::now();
  clients.run();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<double> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  // Takes the sample at p * (n - 1), rounded down: with 30000 samples p50 is index 14999 and p99
  // is index 29699. It relies on the sort above.
  auto pct = [&](double p) {
    return all.empty() ? 0.0 : all[static_cast<std::size_t>(p * (all.size() - 1))];
  };
  return {static_cast<double>(all.size()) / seconds, pct(0.50), pct(0.99), failures};
}

}  // namespace

int main() {
  spdlog::set_level(spdlog::level::warn);  // the connection lines would dominate the run
  asio::io_context server(2);
  auto registry = std::make_shared<aerohub::ClientRegistry>();
  aerohub::BridgeState state;
  // A sample the size of a real own-aircraft message.
  state.ownAircraftMessage.set(R"({"response":"OwnselfData","payload":{)" + std::string(640, 'x') + "}}");
  aerohub::HandlerContext ctx{registry, &state, {}, std::chrono::seconds(5)};
  // Port 0 lets the system choose a free port, which is read back below before the acceptors are
  // moved away.
  tcp::acceptor bridgeAcceptor(server, {asio::ip::make_address("127.0.0.1"), 0});
  tcp::acceptor echoAcceptor(server, {asio::ip::make_address("127.0.0.1"), 0});
  const auto bridgePort = bridgeAcceptor.local_endpoint().port();
  const auto echoPort = echoAcceptor.local_endpoint().port();
  asio::co_spawn(server, aerohub::runWsServer(std::move(bridgeAcceptor), ctx), asio::detached);
  asio::co_spawn(server, echoServer(std::move(echoAcceptor)), asio::detached);
  std::vector<std::thread> workers;
  // Both servers share these two threads, so neither has more of the machine than the other. The
  // pending accepts keep run() from returning.
  for (int i = 0; i < 2; ++i) workers.emplace_back([&] { server.run(); });

  std::printf("%d clients x %d round trips each, server runtime with 2 workers, loopback\n", kClients,
              kRoundTripsPerClient);
  std::printf("%-14s %12s %10s %10s %9s\n", "server", "trips/s", "p50 us", "p99 us", "failures");
  std::vector<Figures> bridgeRuns, echoRuns;
  for (int round = 0; round < 3; ++round) {  // interleaved, so both meet the same machine load
    bridgeRuns.push_back(measure(bridgePort));
    echoRuns.push_back(measure(echoPort));
  }
  // Takes its vector by value, so sorting leaves the caller's order alone. Of three runs it
  // returns index 1, and the percentiles and failures come from that same run rather than being
  // medians themselves.
  auto median = [](std::vector<Figures> runs) {
    std::sort(runs.begin(), runs.end(), [](const Figures& a, const Figures& b) {
      return a.roundTripsPerSecond < b.roundTripsPerSecond;
    });
    return runs[runs.size() / 2];
  };
  const auto b = median(bridgeRuns);
  const auto e = median(echoRuns);
  std::printf("%-14s %12.0f %10.0f %10.0f %9d\n", "bridge", b.roundTripsPerSecond, b.p50, b.p99, b.failures);
  std::printf("%-14s %12.0f %10.0f %10.0f %9d\n", "bare echo", e.roundTripsPerSecond, e.p50, e.p99,
              e.failures);
  std::printf("bridge / echo throughput: %.2f (median of 3 interleaved runs each)\n",
              b.roundTripsPerSecond / e.roundTripsPerSecond);
  // The accept loops would otherwise wait on, and join would never return.
  server.stop();
  for (auto& t : workers) t.join();
  return b.failures + e.failures == 0 ? 0 : 1;
}
