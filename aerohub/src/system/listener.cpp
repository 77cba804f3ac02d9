/*
 * Runs open, options, bind and listen in that order, each only if the previous ones succeeded.
 */
#include "system/listener.h"

namespace aerohub {

boost::system::error_code listenExclusively(boost::asio::ip::tcp::acceptor& acceptor,
                                            const boost::asio::ip::tcp::endpoint& endpoint) {
  boost::system::error_code ec;
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) ec = setListenerOptions(acceptor);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(boost::asio::socket_base::max_listen_connections, ec);
  if (ec && acceptor.is_open()) {
    // Closing gets its own error code, so the caller receives the first failure.
    boost::system::error_code ignored;
    acceptor.close(ignored);
  }
  return ec;
}

}  // namespace aerohub
