// What the loopback socket does differently on POSIX systems: the socket headers, close-on-exec,
// a receive that never waits, sends that raise no signal.
#ifndef SIMCONNECT_SOCKET_NATIVE_POSIX_H
#define SIMCONNECT_SOCKET_NATIVE_POSIX_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace simconnect::native {

using Handle = int;

inline bool start() {
  return true;
}
inline Handle openStream(int family) {
  return ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
}
inline bool valid(Handle handle) {
  return handle >= 0;
}
inline void setSendTimeout(Handle handle, int seconds) {
  timeval timeout{seconds, 0};
  ::setsockopt(handle, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}
inline std::ptrdiff_t sendSome(Handle handle, const std::byte* data, std::size_t size) {
  return ::send(handle, data, size, MSG_NOSIGNAL);
}
// The receive itself never waits, so there is nothing to ask first.
inline bool readable(Handle /*handle*/) {
  return true;
}
inline std::ptrdiff_t receiveSome(Handle handle, std::byte* data, std::size_t size) {
  return ::recv(handle, data, size, MSG_DONTWAIT);
}
inline bool interrupted() {
  return errno == EINTR;
}
inline bool wouldBlock() {
  return errno == EAGAIN || errno == EWOULDBLOCK;
}
inline void shutdownSend(Handle handle) {
  ::shutdown(handle, SHUT_WR);
}
inline void close(Handle handle) {
  ::close(handle);
}

}  // namespace simconnect::native

#endif  // SIMCONNECT_SOCKET_NATIVE_POSIX_H
