// The loopback stream socket over the system's socket interface; SIMCONNECT_SOCKET_NATIVE names the
// header that holds what differs between the platforms.
#include "socket.h"

#include SIMCONNECT_SOCKET_NATIVE

namespace simconnect {
namespace {

// The class keeps the handle as an integer so that socket.h needs no system header.
native::Handle raw(std::intptr_t handle) {
  return static_cast<native::Handle>(handle);
}

}  // namespace

bool Socket::isLoopbackV4(const std::string& host) {
  in_addr addr{};
  // Only numeric text parses, so a name such as "localhost" gives false.
  if (::inet_pton(AF_INET, host.c_str(), &addr) != 1) return false;
  return (ntohl(addr.s_addr) >> 24) == 127;
}

Socket Socket::connect(const std::string& host, std::uint16_t port, int sendTimeoutSeconds) {
  if (!native::start()) return {};
  const bool v6 = host == "::1";
  const native::Handle s = native::openStream(v6 ? AF_INET6 : AF_INET);
  if (!native::valid(s)) return {};
  // Owns the handle before connecting, so each failed return below closes it through the
  // destructor.
  Socket socket(static_cast<std::intptr_t>(s));
  int rc;
  if (v6) {
    sockaddr_in6 addr{};
    addr.sin6_family = AF_INET6;
    addr.sin6_port = htons(port);
    addr.sin6_addr = in6addr_loopback;
    rc = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  } else {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) return {};
    rc = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  }
  if (rc != 0) return {};
  // Small frames leave at once instead of waiting for earlier data to be acknowledged.
  int one = 1;
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
  native::setSendTimeout(s, sendTimeoutSeconds);
  return socket;
}

// May take only part of the data; the caller sends the rest from data + n.
std::ptrdiff_t Socket::send(const std::byte* data, std::size_t size) {
  while (true) {
    const std::ptrdiff_t n = native::sendSome(raw(handle_), data, size);
    if (n < 0 && native::interrupted()) continue;
    return n > 0 ? n : -1;
  }
}

std::ptrdiff_t Socket::receive(std::byte* data, std::size_t size) {
  // Asked first because the Windows receive would block on an idle stream.
  if (!native::readable(raw(handle_))) return kWouldBlock;
  while (true) {
    const std::ptrdiff_t n = native::receiveSome(raw(handle_), data, size);
    if (n > 0) return n;
    if (n < 0 && native::interrupted()) continue;
    if (n < 0 && native::wouldBlock()) return kWouldBlock;
    return kClosed;
  }
}

void Socket::shutdownSend() {
  if (valid()) native::shutdownSend(raw(handle_));
}

void Socket::close() {
  if (valid()) native::close(raw(handle_));
  // Makes a second close, or the destructor after one, do nothing.
  handle_ = kInvalid;
}

}  // namespace simconnect
