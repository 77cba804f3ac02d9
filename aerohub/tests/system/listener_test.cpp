/*
 * Checks on loopback that listenExclusively refuses a port while another listener holds it, and
 * accepts it once that listener is closed, even after a served connection. Its result converts to
 * true on failure. Each test first asks for port 0, so the system picks a free port, and then
 * reuses that number.
 */
#include "system/listener.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

namespace aerohub {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

tcp::endpoint loopback(std::uint16_t port) {
  return {asio::ip::make_address_v4("127.0.0.1"), port};
}

TEST(Listener, APortAnotherListenerHoldsIsRefusedUntilItCloses) {
  asio::io_context io;
  tcp::acceptor first(io);
  ASSERT_FALSE(listenExclusively(first, loopback(0)));
  const auto port = first.local_endpoint().port();

  tcp::acceptor second(io);
  EXPECT_TRUE(listenExclusively(second, loopback(port)));
  EXPECT_FALSE(second.is_open()) << "a refused listener keeps no socket";

  first.close();
  tcp::acceptor third(io);
  EXPECT_FALSE(listenExclusively(third, loopback(port)));
}

TEST(Listener, ConnectionsOfAnEarlierListenerDoNotKeepThePortBusy) {
  asio::io_context io;
  std::uint16_t port = 0;
  {
    tcp::acceptor listener(io);
    ASSERT_FALSE(listenExclusively(listener, loopback(0)));
    port = listener.local_endpoint().port();
    tcp::socket client(io);
    client.connect(loopback(port));
    tcp::socket served = listener.accept();
    // The side that closes first keeps the connection in TIME_WAIT: here, the server's side.
    served.close();
    char byte = 0;
    boost::system::error_code ec;
    // Reading the end of the stream proves that the server's close arrived before the client
    // closes its own side.
    client.read_some(asio::buffer(&byte, 1), ec);
    EXPECT_EQ(ec, asio::error::eof);
    client.close();
  }
  // The first listener was closed at the end of the block, so just the finished connection could
  // still occupy the port.
  tcp::acceptor again(io);
  EXPECT_FALSE(listenExclusively(again, loopback(port)));
}

}  // namespace
}  // namespace aerohub
