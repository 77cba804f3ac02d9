#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

namespace aerohub {

// Opens `acceptor`, binds it to `endpoint` and listens. A port another listener holds is refused on
// every platform, while connections of an earlier run lingering in TIME_WAIT do not make it busy;
// the socket options that give this differ (Windows would let a second listener share the port
// under the option POSIX systems need).
boost::system::error_code listenExclusively(boost::asio::ip::tcp::acceptor& acceptor,
                                            const boost::asio::ip::tcp::endpoint& endpoint);

// The platform's part of the above, on an open acceptor before it binds (listener_posix.cpp,
// listener_windows.cpp).
boost::system::error_code setListenerOptions(boost::asio::ip::tcp::acceptor& acceptor);

}  // namespace aerohub
