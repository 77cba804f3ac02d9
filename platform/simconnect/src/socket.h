// The loopback stream socket under a connection, kept apart from SimConnect.h: the system's socket
// headers on Windows bring <windows.h>, whose DWORD and BOOL differ from the API header's.
#ifndef SIMCONNECT_SOCKET_H
#define SIMCONNECT_SOCKET_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace simconnect {

class Socket {
 public:
  Socket() = default;
  // Connects to a numeric loopback address ("::1" for IPv6); an invalid socket when that fails.
  // Sends give up after `sendTimeoutSeconds` without progress.
  static Socket connect(const std::string& host, std::uint16_t port, int sendTimeoutSeconds);
  ~Socket() { close(); }
  Socket(Socket&& other) noexcept : handle_(other.handle_) { other.handle_ = kInvalid; }
  Socket& operator=(Socket&& other) noexcept {
    if (this != &other) {
      close();
      handle_ = other.handle_;
      other.handle_ = kInvalid;
    }
    return *this;
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // True for a numeric IPv4 address in 127.0.0.0/8.
  static bool isLoopbackV4(const std::string& host);

  bool valid() const { return handle_ != kInvalid; }
  // Bytes written (at least one), or -1 when the stream failed. Never raises a signal.
  std::ptrdiff_t send(const std::byte* data, std::size_t size);
  // Bytes read (at least one), kWouldBlock when nothing is waiting, or kClosed at the end of the
  // stream or on an error. Never waits.
  static constexpr std::ptrdiff_t kWouldBlock = -1;
  static constexpr std::ptrdiff_t kClosed = 0;
  std::ptrdiff_t receive(std::byte* data, std::size_t size);
  // No more sending; what the peer sent stays readable.
  void shutdownSend();
  void close();

 private:
  static constexpr std::intptr_t kInvalid = -1;
  explicit Socket(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_ = kInvalid;
};

}  // namespace simconnect

#endif  // SIMCONNECT_SOCKET_H
