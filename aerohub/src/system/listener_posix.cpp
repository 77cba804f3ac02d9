#include "system/listener.h"

namespace aerohub {

boost::system::error_code setListenerOptions(boost::asio::ip::tcp::acceptor& acceptor) {
  boost::system::error_code ec;
  // Here the option only lets TIME_WAIT connections be ignored; a listener still keeps the port.
  acceptor.set_option(boost::asio::socket_base::reuse_address(true), ec);
  return ec;
}

}  // namespace aerohub
