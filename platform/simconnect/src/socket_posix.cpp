/*
 * Implements Socket on POSIX descriptors. connect() hands back an owner of the descriptor or an
 * invalid Socket; from then on send() may block until the timeout set there, while receive()
 * returns at once. close() resets the handle, so a second close does nothing.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "socket.h"

namespace simconnect {

bool Socket::isLoopbackV4(const std::string& host) {
  in_addr addr{};
  if (inet_pton(AF_INET, host.c_str(), &addr) != 1) return false;
  return (ntohl(addr.s_addr) >> 24) == 127;
}

Socket Socket::connect(const std::string& host, std::uint16_t port, int sendTimeoutSeconds) {
  const bool v6 = host == "::1";
  // Owned from the start, so the early returns below close the descriptor.
  Socket socket(::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.handle_ < 0) return Socket();
  const int fd = static_cast<int>(socket.handle_);
  int rc;
  if (v6) {
    sockaddr_in6 addr{};
    addr.sin6_family = AF_INET6;
    addr.sin6_port = htons(port);
    addr.sin6_addr = in6addr_loopback;
    rc = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  } else {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) return Socket();
    rc = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  }
  if (rc != 0) return Socket();
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  timeval timeout{sendTimeoutSeconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  return socket;
}

std::ptrdiff_t Socket::send(const std::byte* data, std::size_t size) {
  while (true) {
    // When the send timeout runs out with nothing written, this fails with EAGAIN, which is
    // reported as a failed stream and not retried.
    const ssize_t n = ::send(static_cast<int>(handle_), data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    return n > 0 ? n : -1;
  }
}

std::ptrdiff_t Socket::receive(std::byte* data, std::size_t size) {
  while (true) {
    const ssize_t n = ::recv(static_cast<int>(handle_), data, size, MSG_DONTWAIT);
    if (n > 0) return n;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return kWouldBlock;
    return kClosed;
  }
}

void Socket::shutdownSend() {
  if (valid()) ::shutdown(static_cast<int>(handle_), SHUT_WR);
}

void Socket::close() {
  if (valid()) ::close(static_cast<int>(handle_));
  handle_ = kInvalid;
}

}  // namespace simconnect
