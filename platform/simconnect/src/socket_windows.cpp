/*
 * Implements Socket on Winsock. connect() starts the library on first use, then returns a Socket
 * that owns the connected handle, or an invalid one. send() uses a blocking call bounded by the
 * timeout set there; receive() polls with select first, so that its recv finds something to
 * report. The handle is stored as an integer, and raw() turns it back for the system calls.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>

#include "socket.h"

namespace simconnect {
namespace {

// Winsock is started once per process and stays up: callers may open connections until the end.
bool winsockStarted() {
  static std::once_flag once;
  static bool started = false;
  // Other threads wait here until the first start is done. Its result is kept, so after a failed
  // start later connects fail too, without a new attempt.
  std::call_once(once, [] {
    WSADATA data;
    started = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  });
  return started;
}

// INVALID_SOCKET has all bits set and so becomes -1 as an intptr_t, the value Socket keeps as
// kInvalid.
SOCKET raw(std::intptr_t handle) {
  return static_cast<SOCKET>(handle);
}

}  // namespace

bool Socket::isLoopbackV4(const std::string& host) {
  in_addr addr{};
  if (::inet_pton(AF_INET, host.c_str(), &addr) != 1) return false;
  return (ntohl(addr.s_addr) >> 24) == 127;
}

Socket Socket::connect(const std::string& host, std::uint16_t port, int sendTimeoutSeconds) {
  if (!winsockStarted()) return Socket();
  const bool v6 = host == "::1";
  // Not inherited by child processes, like the close-on-exec socket on Linux.
  const SOCKET s = ::WSASocketW(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) return Socket();
  // From here on the early returns close the handle through the destructor.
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
    if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) return Socket();
    rc = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  }
  if (rc != 0) return Socket();
  BOOL one = TRUE;
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
  // Winsock takes this timeout as a DWORD of milliseconds: 5 seconds become 5000.
  const DWORD timeoutMs = static_cast<DWORD>(sendTimeoutSeconds) * 1000;
  ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeoutMs), sizeof timeoutMs);
  return socket;
}

std::ptrdiff_t Socket::send(const std::byte* data, std::size_t size) {
  // Winsock lengths are int, so a larger buffer is sent in part; Connection::send() loops over the
  // rest.
  const int chunk = size > 0x7fffffff ? 0x7fffffff : static_cast<int>(size);
  while (true) {
    const int n = ::send(raw(handle_), reinterpret_cast<const char*>(data), chunk, 0);
    if (n == SOCKET_ERROR && ::WSAGetLastError() == WSAEINTR) continue;
    return n > 0 ? n : -1;
  }
}

std::ptrdiff_t Socket::receive(std::byte* data, std::size_t size) {
  // Windows has no per-call non-blocking receive; a zero-time select says whether recv would wait.
  // Readable also means the end of the stream or an error, which recv then reports.
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(raw(handle_), &readable);
  timeval now{0, 0};
  // Winsock ignores the first argument, so 0 will do.
  const int ready = ::select(0, &readable, nullptr, nullptr, &now);
  if (ready == 0) return kWouldBlock;
  if (ready == SOCKET_ERROR) return kClosed;
  const int chunk = size > 0x7fffffff ? 0x7fffffff : static_cast<int>(size);
  while (true) {
    const int n = ::recv(raw(handle_), reinterpret_cast<char*>(data), chunk, 0);
    if (n > 0) return n;
    if (n == SOCKET_ERROR && ::WSAGetLastError() == WSAEINTR) continue;
    return kClosed;
  }
}

void Socket::shutdownSend() {
  if (valid()) ::shutdown(raw(handle_), SD_SEND);
}

void Socket::close() {
  if (valid()) ::closesocket(raw(handle_));
  handle_ = kInvalid;
}

}  // namespace simconnect
