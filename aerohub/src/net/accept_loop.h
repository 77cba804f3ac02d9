#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <functional>

namespace aerohub {

using SessionStart = std::function<boost::asio::awaitable<void>(boost::asio::ip::tcp::socket)>;

// Accepts connections on a listening acceptor until it is closed, and runs `session` for each as a
// task of its own. Every socket gets a strand of its own, so that a connection's reads, writes and
// queue never race, and TCP_NODELAY, so that a reply written after a push leaves at once instead of
// waiting for the push's acknowledgement. Accept failures are logged under `logModule` as
// "<server> accept failed: <reason>".
boost::asio::awaitable<void> acceptConnections(boost::asio::ip::tcp::acceptor& acceptor,
                                               const char* logModule, const char* server,
                                               SessionStart session);

}  // namespace aerohub
