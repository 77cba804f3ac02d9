#pragma once

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace aerohub::testing {

// A real WebSocket client for tests: every wait is bounded, nothing blocks forever.
class WsTestClient {
 public:
  using Headers = std::map<std::string, std::string>;

  // Connects and upgrades; on a refused upgrade `refusedStatus()` tells the HTTP status.
  bool connect(std::uint16_t port, const std::string& target = "/sim_data", const Headers& headers = {});
  void send(const std::string& text);
  void sendBinary(const std::string& bytes);
  void ping();
  // The next text frame, or nothing when none arrives in time or the connection has ended.
  std::optional<std::string> receive(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // True when the server has closed the connection (a read fails) within the time.
  bool closedByServer(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  void close();
  [[nodiscard]] int refusedStatus() const { return refusedStatus_; }
  [[nodiscard]] boost::beast::websocket::close_reason closeReason() const { return ws_.reason(); }

 private:
  boost::asio::io_context io_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_{io_};
  boost::beast::flat_buffer buffer_;
  bool readPending_ = false;
  boost::system::error_code readError_;
  std::optional<std::string> readResult_;
  int refusedStatus_ = 0;
};

}  // namespace aerohub::testing
