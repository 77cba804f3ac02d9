/*
 * Talks to a WebSocket server on this machine through asynchronous calls made to look blocking: an
 * operation is started, and runUntil then drives io_ until the handler sets a flag, the deadline
 * passes or a stop is requested. connect must succeed first, since it sets open_, which send and
 * receive test. Incoming frames are pushes or replies, told apart by isPush; request stores the
 * pushes it meets in pushes_, and takePush looks there before it waits for new ones.
 */
#include "bridge_link.h"

#include <boost/asio/connect.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace demo {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using Clock = std::chrono::steady_clock;

namespace {
// Slices of a wait, so that a stop request is noticed within this time.
constexpr auto kSlice = std::chrono::milliseconds(100);
}  // namespace

// Anything but a JSON object with one of these "response" names counts as a reply, so a push kind
// absent from the list would be handed to request's caller as its answer.
bool BridgeLink::isPush(const std::string& text) {
  if (text.empty() || text.front() != '{') return false;
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object() || !json.contains("response") || !json["response"].is_string()) return false;
  const auto& name = json["response"].get_ref<const std::string&>();
  return name == "AiCraftData" || name == "MicState" || name == "ToggleOnTop" || name == "FirstButton";
}

// done is a reference because the handler sets it during the loop. restart is needed since an
// io_context that ran out of work stays stopped.
bool BridgeLink::runUntil(const bool& done, Clock::time_point deadline) {
  io_.restart();
  while (!done && Clock::now() < deadline && !stopRequested_()) {
    io_.run_one_until(std::min(deadline, Clock::now() + kSlice));
  }
  return done;
}

std::string BridgeLink::connect(std::uint16_t port, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  boost::system::error_code ec;
  bool done = false;
  beast::get_lowest_layer(ws_).async_connect(
      asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), [&](boost::system::error_code e) {
        ec = e;
        done = true;
      });
  if (!runUntil(done, deadline)) {
    close();
    return "no answer from 127.0.0.1:" + std::to_string(port);
  }
  if (ec) return "cannot connect to 127.0.0.1:" + std::to_string(port) + ": " + ec.message();
  // A request that follows a push leaves at once rather than after the push's acknowledgement.
  beast::get_lowest_layer(ws_).socket().set_option(asio::ip::tcp::no_delay(true), ec);
  // Still true from the TCP step; left so, runUntil would return at once.
  done = false;
  ws_.async_handshake("127.0.0.1:" + std::to_string(port), "/sim_data", [&](boost::system::error_code e) {
    ec = e;
    done = true;
  });
  if (!runUntil(done, deadline)) {
    close();
    return "127.0.0.1:" + std::to_string(port) +
           " accepted the connection but did not upgrade it to a WebSocket";
  }
  if (ec)
    return "WebSocket upgrade at 127.0.0.1:" + std::to_string(port) + "/sim_data refused: " + ec.message();
  ws_.text(true);
  // Set last, so close() after a failed step shuts the socket without a WebSocket closing
  // handshake.
  open_ = true;
  return {};
}

bool BridgeLink::send(const std::string& text) {
  if (!open_) return false;
  boost::system::error_code ec;
  bool done = false;
  ws_.async_write(asio::buffer(text), [&](boost::system::error_code e, std::size_t) {
    ec = e;
    done = true;
  });
  if (!runUntil(done, Clock::now() + std::chrono::seconds(5)) || ec) {
    lastError_ = done ? "sending failed: " + ec.message() : "sending timed out";
    close();
    return false;
  }
  return true;
}

std::optional<std::string> BridgeLink::receive(std::chrono::milliseconds timeout) {
  if (!open_) return std::nullopt;
  // A read that times out is left running and the next call waits for the same one, because a
  // stream allows only one read at a time. Its flag, error and buffer are therefore members.
  if (!readPending_) {
    readPending_ = true;
    readDone_ = false;
    // async_read appends, so the previous frame must be removed first.
    buffer_.consume(buffer_.size());
    ws_.async_read(buffer_, [this](boost::system::error_code e, std::size_t) {
      readError_ = e;
      readDone_ = true;
    });
  }
  // With open_ still true, an empty result means a timeout or a stop, not a lost connection.
  if (!runUntil(readDone_, Clock::now() + timeout)) return std::nullopt;
  readPending_ = false;
  if (readError_) {
    lastError_ = readError_ == websocket::error::closed
                     ? "the bridge closed the connection"
                     : "the connection to the bridge failed: " + readError_.message();
    open_ = false;
    return std::nullopt;
  }
  return beast::buffers_to_string(buffer_.data());
}

std::optional<std::string> BridgeLink::request(const std::string& text, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  if (!send(text)) return std::nullopt;
  while (open_ && !stopRequested_() && Clock::now() < deadline) {
    auto frame = receive(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
    if (!frame) continue;
    if (!isPush(*frame)) return frame;
    pushes_.push_back(std::move(*frame));
  }
  // A lost connection keeps the message that receive has set.
  if (open_ && !stopRequested_()) lastError_ = "no reply to \"" + text + "\"";
  return std::nullopt;
}

std::optional<std::string> BridgeLink::takePush(const std::function<bool(const std::string&)>& wanted,
                                                std::chrono::milliseconds timeout) {
  // The oldest match wins; with a zero timeout only this queue is searched.
  if (const auto it = std::find_if(pushes_.begin(), pushes_.end(), wanted); it != pushes_.end()) {
    std::string found = std::move(*it);
    pushes_.erase(it);
    return found;
  }
  const auto deadline = Clock::now() + timeout;
  while (open_ && !stopRequested_() && Clock::now() < deadline) {
    auto frame = receive(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
    if (frame && wanted(*frame)) return frame;
    // Replies nobody waits for any more, and other pushes, are of no use here.
  }
  return std::nullopt;
}

void BridgeLink::close() {
  boost::system::error_code ec;
  if (open_) {
    // A polite close when the peer still listens; a bounded wait either way.
    bool done = false;
    ws_.async_close(websocket::close_code::normal, [&](boost::system::error_code e) {
      ec = e;
      done = true;
    });
    // runUntil is not used, as it would give up at once when the close follows a stop request.
    io_.restart();
    const auto deadline = Clock::now() + std::chrono::seconds(1);
    while (!done && Clock::now() < deadline) io_.run_one_until(deadline);
  }
  open_ = false;
  // Also runs when open_ was false, to drop a half-made connection.
  beast::get_lowest_layer(ws_).socket().close(ec);
}

}  // namespace demo
