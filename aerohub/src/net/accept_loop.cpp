/*
 * Runs a listening socket's accept loop as one coroutine: each accepted connection becomes a
 * session task of its own while the loop goes back to waiting. Failures other than a closed
 * acceptor are logged and tried again after a short pause.
 */
#include "net/accept_loop.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "config/logger.h"

namespace aerohub {
namespace {
constexpr auto kAcceptRetryPause = std::chrono::milliseconds(100);
}  // namespace

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

asio::awaitable<void> acceptConnections(tcp::acceptor& acceptor, const char* logModule, const char* server,
                                        SessionStart session) {
  const char* kLogModule = logModule;
  for (;;) {
    boost::system::error_code ec;
    // The strand is chosen before the accept, so the socket carries it as its executor and the
    // session spawned below runs on that same strand.
    tcp::socket socket(asio::make_strand(acceptor.get_executor()));
    co_await acceptor.async_accept(socket, asio::redirect_error(asio::use_awaitable, ec));
    // Cancellation or a closed acceptor is the normal way out, so it is tested before the warning.
    if (ec == asio::error::operation_aborted || !acceptor.is_open()) co_return;
    if (ec) {
      AH_WARN("{} accept failed: {}", server, ec.message());
      // Out of descriptors the next accept fails at once too: wait for connections to end instead of
      // spinning.
      asio::steady_timer pause(acceptor.get_executor(), kAcceptRetryPause);
      co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
      continue;
    }
    socket.set_option(tcp::no_delay(true), ec);
    if (ec) AH_WARN("cannot turn off delayed sending: {}", ec.message());
    auto executor = socket.get_executor();
    asio::co_spawn(executor, session(std::move(socket)), asio::detached);
  }
}

}  // namespace aerohub
