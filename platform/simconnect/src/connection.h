// One client connection to the simulator host: a loopback socket, the request sender and the
// message reader behind SimConnect_GetNextDispatch.
#ifndef SIMCONNECT_CONNECTION_H
#define SIMCONNECT_CONNECTION_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "SimConnect.h"
#include "simconnect_limits.h"
#include "simconnect_wire.h"
#include "socket.h"

namespace simconnect {

struct Endpoint {
  std::string host;  // numeric loopback address
  std::uint16_t port = 0;
};

// "127.0.0.1:PORT", "localhost:PORT" or "[::1]:PORT"; nothing for any other address.
std::optional<Endpoint> parseEndpoint(std::string_view text);
// SIMCONNECT_HOST, or the default loopback address when unset; nothing when set but unusable.
std::optional<Endpoint> endpointFromEnvironment();

// The smallest size a message of that kind can have; 12 for kinds without a fixed layout here.
std::size_t minimumMessageSize(DWORD id);

class Connection {
 public:
  // Connects and introduces the client by name; nothing when the host does not answer.
  static std::unique_ptr<Connection> open(const Endpoint& endpoint, std::string_view name);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  std::uint32_t nextSendId() { return ++lastSendId_; }
  std::uint32_t lastSendId() const { return lastSendId_; }

  // S_OK once the whole frame is written; gone() when the connection is gone.
  HRESULT send(const std::vector<std::byte>& frame);
  // S_OK with the next complete message; E_FAIL when none is waiting; gone() once the connection
  // is gone and everything received before has been handed out.
  HRESULT next(SIMCONNECT_RECV** message, DWORD* size);
  // True once the host can no longer be reached; what it sent before may still be waiting.
  [[nodiscard]] bool broken() const { return !socket_.valid(); }
  // The answer to every call once broken: the host quit (its quit message came before the end of
  // the stream) or it went without one.
  [[nodiscard]] HRESULT gone() const;

 private:
  explicit Connection(Socket socket) : socket_(std::move(socket)) {}
  void fill();
  // Takes what the host sent before it went, then closes the socket.
  void lose();
  std::optional<std::size_t> completeMessageSize();
  [[nodiscard]] bool quitWaiting() const;

  Socket socket_;
  bool quitSeen_ = false;  // a quit message was handed out
  std::uint32_t lastSendId_ = 0;
  std::vector<std::byte> input_;
  std::size_t inputStart_ = 0;
  std::vector<std::uint64_t> current_;  // 8-byte aligned copy of the message handed out
};

}  // namespace simconnect

#endif  // SIMCONNECT_CONNECTION_H
