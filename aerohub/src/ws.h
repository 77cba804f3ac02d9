#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <cstddef>

#include "handlers.h"

namespace aerohub {

struct WsLimits {
  // A frame larger than this closes its connection.
  std::size_t maxMessageBytes = 1 << 20;
  // Texts queued for a client that does not read; past this the client is closed.
  std::size_t maxQueuedBytes = 16 << 20;
};

// Serves the "sim_data" WebSocket route on an already bound and listening acceptor, one task per
// connection, until the acceptor fails or is closed.
boost::asio::awaitable<void> runWsServer(boost::asio::ip::tcp::acceptor acceptor, HandlerContext& ctx,
                                         WsLimits limits = {});

// Random client id: a version-4 UUID as 32 lowercase hexadecimal digits.
std::string makeClientId();

}  // namespace aerohub
