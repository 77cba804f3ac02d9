#include <winsock2.h>

#include "system/listener.h"

namespace aerohub {

boost::system::error_code setListenerOptions(boost::asio::ip::tcp::acceptor& acceptor) {
  boost::system::error_code ec;
  // SO_REUSEADDR would let a second listener take the port here; this option refuses the port to
  // every other socket.
  using ExclusiveAddressUse = boost::asio::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>;
  acceptor.set_option(ExclusiveAddressUse(true), ec);
  return ec;
}

}  // namespace aerohub
