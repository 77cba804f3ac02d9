/*
 * Provides both ends of local HTTP for tests: a scripted server on its own thread and a client for
 * single requests. The server's constructor binds the port, queues the first accept and then
 * starts the thread; each accept handler deals with one connection using blocking calls and queues
 * the next, so connections are served one after another. Recorded requests pass to the test thread
 * under mutex_. The scripted answer fields are read without that lock, so set them before sending
 * a request.
 */
#include "fake_endpoint.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <chrono>
#include <thread>

namespace aerohub::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// The relay's fixed port lies in the ephemeral range, so another test's outgoing connection may hold
// it for a moment: wait for it rather than fail.
tcp::acceptor listenOn(asio::io_context& io, std::uint16_t port) {
  const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
  for (int attempt = 0;; ++attempt) {
    try {
      return tcp::acceptor(io, endpoint);
    } catch (const boost::system::system_error& e) {
      // Attempts 0 to 199 each sleep 50 ms, about 10 seconds in total; attempt 200 rethrows.
      // Errors other than a busy port are rethrown at once.
      if (e.code() != asio::error::address_in_use || attempt == 200) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
}

}  // namespace

FakeEndpoint::FakeEndpoint(std::uint16_t port)
    : acceptor_(listenOn(io_, port)), port_(acceptor_.local_endpoint().port()) {
  // The accept must be queued before the thread starts, since run() returns immediately when there
  // is no work.
  serve();
  thread_ = std::thread([this] { io_.run(); });
}

FakeEndpoint::~FakeEndpoint() {
  boost::system::error_code ec;
  acceptor_.close(ec);
  // stop() makes run() return, and join() then waits for a handler still in progress, so the
  // thread has ended before the members it uses are destroyed.
  io_.stop();
  thread_.join();
}

std::vector<FakeEndpoint::Seen> FakeEndpoint::seen() const {
  // Returns a copy, which stays valid while the server thread goes on appending.
  std::lock_guard lock(mutex_);
  return seen_;
}

void FakeEndpoint::serve() {
  acceptor_.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
    // A failed accept, such as one cancelled by closing the acceptor, ends the chain because
    // serve() is not called again.
    if (ec) return;
    boost::system::error_code rec;
    beast::flat_buffer buffer;
    http::request<http::string_body> req;
    http::read(socket, buffer, req, rec);
    // A request that cannot be read in full is neither recorded nor answered; its connection is
    // just shut down.
    if (!rec) {
      Seen s{std::string(req.method_string()), std::string(req.target()), req.body(), {}};
      for (const auto& f : req) s.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
      {
        // Recording comes before the answer is written, so a client that has its answer will find
        // its request in seen().
        std::lock_guard lock(mutex_);
        seen_.push_back(std::move(s));
      }
      http::response<http::string_body> res{static_cast<http::status>(status), 11};
      if (!contentType.empty()) res.set(http::field::content_type, contentType);
      res.body() = body;
      res.keep_alive(false);
      // Derives Content-Length from the body, so it has to follow the assignment of the body.
      res.prepare_payload();
      http::write(socket, res, rec);
    }
    socket.shutdown(tcp::socket::shutdown_both, rec);
    serve();
  });
}

HttpResult httpRequest(std::uint16_t port, const std::string& method, const std::string& target,
                       const std::string& body, bool tls) {
  HttpResult result;
  asio::io_context io;
  http::request<http::string_body> req{http::string_to_verb(method), target, 11};
  req.set(http::field::host, "127.0.0.1:" + std::to_string(port));
  req.body() = body;
  req.prepare_payload();
  req.keep_alive(false);
  http::response<http::string_body> res;
  const tcp::endpoint at{asio::ip::make_address("127.0.0.1"), port};
  asio::ssl::context ctx(asio::ssl::context::tls_client);
  ctx.set_verify_mode(asio::ssl::verify_none);  // the test's own throw-away certificate
  // The TLS stream is built in both cases; a plain request goes straight to the TCP layer beneath
  // it and skips the handshake.
  beast::ssl_stream<beast::tcp_stream> stream(io, ctx);
  auto& connection = beast::get_lowest_layer(stream);
  // A server that never answers fails the request instead of the whole test run.
  connection.expires_after(std::chrono::seconds(10));
  boost::system::error_code ec;
  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        // Each step stores its outcome in ec instead of throwing, so the first failure skips the
        // remaining steps and is still in ec after run().
        const auto step = [&] { return asio::redirect_error(asio::use_awaitable, ec); };
        beast::flat_buffer buffer;
        co_await connection.async_connect(at, step());
        if (ec) co_return;
        if (tls) {
          co_await stream.async_handshake(asio::ssl::stream_base::client, step());
          if (!ec) co_await http::async_write(stream, req, step());
          if (!ec) co_await http::async_read(stream, buffer, res, step());
        } else {
          co_await http::async_write(connection, req, step());
          if (!ec) co_await http::async_read(connection, buffer, res, step());
        }
      },
      asio::detached);
  // Returns once the coroutine has finished, which keeps the locals it captured by reference alive
  // long enough.
  io.run();
  if (ec) return result;
  result.status = static_cast<int>(res.result_int());
  result.body = res.body();
  // A header name that occurs more than once keeps its last value in the map.
  for (const auto& f : res) result.headers[std::string(f.name_string())] = std::string(f.value());
  return result;
}

}  // namespace aerohub::testing
