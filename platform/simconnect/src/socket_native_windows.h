// What the loopback socket does differently with Winsock: starting it, sockets that child processes
// do not inherit, int-sized transfers, and no per-call non-blocking receive.
#ifndef SIMCONNECT_SOCKET_NATIVE_WINDOWS_H
#define SIMCONNECT_SOCKET_NATIVE_WINDOWS_H

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstddef>
#include <mutex>

namespace simconnect::native {

using Handle = SOCKET;

// Winsock is started once per process and stays up: callers may open connections until the end.
inline bool start() {
  static std::once_flag once;
  static bool started = false;
  std::call_once(once, [] {
    WSADATA data;
    started = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  });
  return started;
}
inline Handle openStream(int family) {
  return ::WSASocketW(family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                      WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
}
inline bool valid(Handle handle) {
  return handle != INVALID_SOCKET;
}
inline void setSendTimeout(Handle handle, int seconds) {
  const DWORD timeoutMs = static_cast<DWORD>(seconds) * 1000;
  ::setsockopt(handle, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeoutMs), sizeof timeoutMs);
}
inline int chunk(std::size_t size) {
  return size > 0x7fffffff ? 0x7fffffff : static_cast<int>(size);
}
inline std::ptrdiff_t sendSome(Handle handle, const std::byte* data, std::size_t size) {
  return ::send(handle, reinterpret_cast<const char*>(data), chunk(size), 0);
}
// A zero-time select says whether recv would wait. Readable also means the end of the stream or
// an error, which recv then reports.
inline bool readable(Handle handle) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(handle, &set);
  timeval now{0, 0};
  return ::select(0, &set, nullptr, nullptr, &now) != 0;
}
inline std::ptrdiff_t receiveSome(Handle handle, std::byte* data, std::size_t size) {
  return ::recv(handle, reinterpret_cast<char*>(data), chunk(size), 0);
}
inline bool interrupted() {
  return ::WSAGetLastError() == WSAEINTR;
}
inline bool wouldBlock() {
  return ::WSAGetLastError() == WSAEWOULDBLOCK;
}
inline void shutdownSend(Handle handle) {
  ::shutdown(handle, SD_SEND);
}
inline void close(Handle handle) {
  ::closesocket(handle);
}

}  // namespace simconnect::native

#endif  // SIMCONNECT_SOCKET_NATIVE_WINDOWS_H
