// The accept loop under both the WebSocket and the relay servers.
#include "net/accept_loop.h"

#include <gtest/gtest.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <atomic>
#include <future>
#include <thread>

#include "support/bridge_process.h"

namespace aerohub {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

// Connection handler that reads TCP_NODELAY from the accepted socket and passes it to the test
// thread through the promise. A promise takes one value, so the test makes a single connection.
asio::awaitable<void> reportNoDelay(tcp::socket socket, std::promise<bool>* noDelay) {
  tcp::no_delay option;
  socket.get_option(option);
  noDelay->set_value(option.value());
  co_return;
}

TEST(AcceptLoop, AcceptedSocketsSendWithoutDelayAndTheLoopEndsWithItsAcceptor) {
  asio::io_context io;
  tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
  const auto port = acceptor.local_endpoint().port();
  std::promise<bool> noDelay;
  std::atomic<bool> ended{false};
  // The acceptor, promise and flag go in as parameters, which live in the coroutine frame;
  // captures would sit in the temporary closure, gone before the coroutine ends.
  asio::co_spawn(
      io,
      [](tcp::acceptor& a, std::promise<bool>* result, std::atomic<bool>* done) -> asio::awaitable<void> {
        // Execution passes this await once the accept loop has returned, so the flag set after it
        // shows that the loop ended.
        co_await acceptConnections(a, "test", "test", [result](tcp::socket socket) {
          return reportNoDelay(std::move(socket), result);
        });
        *done = true;
      }(acceptor, &noDelay, &ended),
      asio::detached);
  std::thread worker([&] { io.run(); });

  asio::io_context clientIo;
  tcp::socket client(clientIo);
  client.connect({asio::ip::make_address("127.0.0.1"), port});
  auto seen = noDelay.get_future();
  ASSERT_EQ(seen.wait_for(5s), std::future_status::ready);
  EXPECT_TRUE(seen.get()) << "a reply after a push would wait for the push's acknowledgement";

  // An acceptor must not be used from two threads at once, so the close is posted to the thread
  // that runs the loop.
  asio::post(io, [&] { acceptor.close(); });
  EXPECT_TRUE(aerohub::testing::eventually([&] { return ended.load(); }));
  io.stop();
  worker.join();
}

}  // namespace
}  // namespace aerohub
