#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace demo {

// The demo's WebSocket connection to the bridge. Every wait is bounded and gives up early when
// `stopRequested` says so, so that Ctrl-C is never stuck behind a silent peer.
class BridgeLink {
 public:
  using StopCheck = std::function<bool()>;
  explicit BridgeLink(StopCheck stopRequested) : stopRequested_(std::move(stopRequested)) {}

  // Connects to ws://127.0.0.1:port/sim_data; an empty text on success, else the reason.
  std::string connect(std::uint16_t port, std::chrono::milliseconds timeout);
  // False when the text could not be sent (the connection is then unusable).
  bool send(const std::string& text);
  // Sends `text` and returns the first reply that is not a pushed message; pushes that arrive
  // meanwhile are kept for takePush. Nothing on time-out, stop or a closed connection.
  std::optional<std::string> request(const std::string& text, std::chrono::milliseconds timeout);
  // The first pushed message (kept or arriving) that `wanted` accepts, within the time.
  std::optional<std::string> takePush(const std::function<bool(const std::string&)>& wanted,
                                      std::chrono::milliseconds timeout);
  void close();
  bool open() const { return open_; }
  const std::string& lastError() const { return lastError_; }

  // Messages the bridge sends unasked: an enveloped JSON object whose "response" is one of those.
  static bool isPush(const std::string& text);

 private:
  // The next frame, waiting at most `timeout`; a read left pending carries over to the next call.
  std::optional<std::string> receive(std::chrono::milliseconds timeout);
  bool runUntil(const bool& done, std::chrono::steady_clock::time_point deadline);

  StopCheck stopRequested_;
  boost::asio::io_context io_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_{io_};
  boost::beast::flat_buffer buffer_;
  bool readPending_ = false;
  bool readDone_ = false;
  boost::system::error_code readError_;
  std::deque<std::string> pushes_;
  bool open_ = false;
  std::string lastError_;
};

}  // namespace demo
