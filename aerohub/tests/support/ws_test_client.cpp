/*
 * Drives one WebSocket connection without a thread of its own: asynchronous work advances only
 * while connect or receive runs io_. connect must succeed before the other calls exchange
 * messages. A read that outlasts its timeout stays pending in the members, and the next receive,
 * or closedByServer through it, continues that read.
 */
#include "ws_test_client.h"

namespace aerohub::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

bool WsTestClient::connect(std::uint16_t port, const std::string& target, const Headers& headers) {
  boost::system::error_code ec;
  auto& stream = beast::get_lowest_layer(ws_);
  stream.expires_after(std::chrono::seconds(5));
  stream.socket().connect({asio::ip::make_address("127.0.0.1"), port}, ec);
  // As the client application does: a request after a received push must not wait for its
  // acknowledgement.
  if (!ec) stream.socket().set_option(asio::ip::tcp::no_delay(true), ec);
  if (ec) return false;
  ws_.set_option(websocket::stream_base::decorator([headers](websocket::request_type& req) {
    for (const auto& [k, v] : headers) req.set(k, v);
  }));
  websocket::response_type res;
  bool done = false;
  ws_.async_handshake(res, "127.0.0.1:" + std::to_string(port), target, [&](boost::system::error_code e) {
    ec = e;
    done = true;
  });
  // An io_context that ran out of work stays stopped, and running it again would return at once
  // without this.
  io_.restart();
  io_.run_for(std::chrono::seconds(5));
  if (!done || ec) {
    refusedStatus_ = static_cast<int>(res.result_int());
    return false;
  }
  // Lifts the five-second limit set above, which would otherwise also end later reads.
  stream.expires_never();
  return true;
}

void WsTestClient::send(const std::string& text) {
  // The message type persists on the stream, so both send methods set it each time.
  ws_.text(true);
  ws_.write(asio::buffer(text));
}

void WsTestClient::sendBinary(const std::string& bytes) {
  ws_.binary(true);
  ws_.write(asio::buffer(bytes));
}

void WsTestClient::ping() {
  ws_.ping({});
}

std::optional<std::string> WsTestClient::receive(std::chrono::milliseconds timeout) {
  // The stream allows one outstanding read at a time, so a new one starts only after the last has
  // completed.
  if (!readPending_) {
    readPending_ = true;
    readResult_.reset();
    // async_read appends to the buffer; the previous message must go first.
    buffer_.consume(buffer_.size());
    ws_.async_read(buffer_, [this](boost::system::error_code ec, std::size_t) {
      readPending_ = false;
      readError_ = ec;
      if (!ec) readResult_ = beast::buffers_to_string(buffer_.data());
    });
  }
  io_.restart();
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // One handler may be just an intermediate step of the read, hence the loop until the completion
  // handler clears readPending_.
  while (readPending_ && std::chrono::steady_clock::now() < deadline) {
    io_.run_one_until(deadline);
  }
  if (readPending_) return std::nullopt;  // still waiting; a later call picks it up
  return std::exchange(readResult_, std::nullopt);
}

bool WsTestClient::closedByServer(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // Messages that arrive while waiting are discarded.
    receive(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
    // A timeout leaves the read pending, so only a completed read with an error counts as closed.
    if (!readPending_ && readError_) return true;
  }
  return false;
}

void WsTestClient::close() {
  boost::system::error_code ec;
  // Closes the TCP socket directly, without a WebSocket close frame.
  beast::get_lowest_layer(ws_).socket().close(ec);
}

}  // namespace aerohub::testing
