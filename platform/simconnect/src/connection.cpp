/*
 * Turns endpoint text into a loopback address, connects to the host and moves framed messages both
 * ways. Requests leave through send; incoming bytes collect in input_, where inputStart_ marks the
 * first byte not yet handed out, and next copies one complete message at a time into current_.
 * When completeMessageSize finds none buffered, next has fill read more. Once socket_ is closed,
 * buffered messages can still be read unless a malformed one cleared them. Nothing here locks, so
 * callers must serialise calls on one Connection.
 */
#include "connection.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace simconnect {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
// A host that stops reading must not hang the caller's thread for ever.
constexpr int kSendTimeoutSeconds = 5;

}  // namespace

std::optional<Endpoint> parseEndpoint(std::string_view text) {
  std::string_view host;
  std::string_view port;
  if (!text.empty() && text.front() == '[') {
    auto close = text.find(']');
    // The size test must come before text[close + 1], which would otherwise read past the end for
    // "[::1]". For "[::1]:500", close is 4, host is "::1" and port is "500".
    if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':')
      return std::nullopt;
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else {
    auto colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  unsigned value = 0;
  auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
  // The end test refuses trailing characters such as "500x"; an empty port already fails in
  // from_chars, and 70000 parses but is over the range.
  if (ec != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535)
    return std::nullopt;
  Endpoint endpoint;
  endpoint.port = static_cast<std::uint16_t>(value);
  if (host == "localhost") {
    endpoint.host = "127.0.0.1";
  } else if (host == "::1") {
    endpoint.host = "::1";
  } else if (Socket::isLoopbackV4(std::string(host))) {
    endpoint.host = std::string(host);
  } else {
    return std::nullopt;
  }
  return endpoint;
}

std::optional<Endpoint> endpointFromEnvironment() {
  const char* value = std::getenv("SIMCONNECT_HOST");
  if (value == nullptr || *value == '\0') {
    return Endpoint{"127.0.0.1", static_cast<std::uint16_t>(simconnect::kDefaultPort)};
  }
  // A value that is set but unusable gives nothing rather than falling back to the default.
  return parseEndpoint(value);
}

std::size_t minimumMessageSize(DWORD id) {
  switch (id) {
    case SIMCONNECT_RECV_ID_EXCEPTION:
      return sizeof(SIMCONNECT_RECV_EXCEPTION);
    case SIMCONNECT_RECV_ID_OPEN:
      return sizeof(SIMCONNECT_RECV_OPEN);
    case SIMCONNECT_RECV_ID_EVENT:
      return sizeof(SIMCONNECT_RECV_EVENT);
    case SIMCONNECT_RECV_ID_SIMOBJECT_DATA:
    case SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE:
      return sizeof(SIMCONNECT_RECV_SIMOBJECT_DATA) - sizeof(DWORD);  // payload may be empty
    case SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID:
      return sizeof(SIMCONNECT_RECV_ASSIGNED_OBJECT_ID);
    case SIMCONNECT_RECV_ID_FACILITY_DATA:
      return sizeof(SIMCONNECT_RECV_FACILITY_DATA) - sizeof(DWORD);
    case SIMCONNECT_RECV_ID_FACILITY_DATA_END:
      return sizeof(SIMCONNECT_RECV_FACILITY_DATA_END);
    case SIMCONNECT_RECV_ID_ENUMERATE_SIMOBJECT_AND_LIVERY_LIST:
      return sizeof(SIMCONNECT_RECV_LIST_TEMPLATE);
    default:
      // Quit messages end up here as well, since they are only a header.
      return sizeof(SIMCONNECT_RECV);
  }
}

std::unique_ptr<Connection> Connection::open(const Endpoint& endpoint, std::string_view name) {
  Socket socket = Socket::connect(endpoint.host, endpoint.port, kSendTimeoutSeconds);
  if (!socket.valid()) return nullptr;
  std::unique_ptr<Connection> connection(new Connection(std::move(socket)));

  // The hello carries send id 0; nextSendId counts before it returns, so the first real request
  // gets 1.
  auto hello = wire::Writer(wire::Op::kHello, 0).u32(wire::kMagic).u32(wire::kProtocolVersion).str(name);
  if (connection->send(std::move(hello).finish()) != S_OK) return nullptr;
  return connection;
}

Connection::~Connection() = default;

HRESULT Connection::gone() const {
  return quitSeen_ || quitWaiting() ? simconnect::kStatusPipeDisconnected : simconnect::kStatusPipeBroken;
}

// Walks the buffered messages from inputStart_ without consuming any, and stops at the first
// incomplete one.
bool Connection::quitWaiting() const {
  std::size_t at = inputStart_;
  while (input_.size() - at >= sizeof(SIMCONNECT_RECV)) {
    const std::uint32_t size = wire::getU32(input_.data() + at);
    // The lower bound also keeps the walk moving: a size of 0 would leave at where it is for ever.
    if (size < sizeof(SIMCONNECT_RECV) || size > input_.size() - at) return false;
    if (wire::getU32(input_.data() + at + 8) == SIMCONNECT_RECV_ID_QUIT) return true;
    at += size;
  }
  return false;
}

void Connection::lose() {
  if (!socket_.valid()) return;
  // A partly written frame leaves the stream unusable; what already arrived stays readable.
  socket_.shutdownSend();
  while (true) {
    const std::size_t old = input_.size();
    input_.resize(old + kReadChunk);
    const std::ptrdiff_t n = socket_.receive(input_.data() + old, kReadChunk);
    input_.resize(old + (n > 0 ? static_cast<std::size_t>(n) : 0));
    // The cap on unread bytes ends the loop even if the host keeps sending.
    if (n <= 0 || input_.size() - inputStart_ > simconnect::kMaxMessageSize * 4) break;
  }
  socket_.close();
}

HRESULT Connection::send(const std::vector<std::byte>& frame) {
  if (!socket_.valid()) return gone();
  std::size_t sent = 0;
  while (sent < frame.size()) {
    const std::ptrdiff_t n = socket_.send(frame.data() + sent, frame.size() - sent);
    if (n <= 0) {
      // lose comes before gone because it may pull in a quit message still in the socket, which
      // changes the answer.
      lose();
      return gone();
    }
    sent += static_cast<std::size_t>(n);
  }
  return S_OK;
}

void Connection::fill() {
  while (socket_.valid()) {
    if (completeMessageSize()) return;
    // completeMessageSize closes the socket on a malformed message, so an empty result does not
    // mean that reading may go on.
    if (!socket_.valid()) return;
    // Compacts only when at least half the buffer is consumed, so a move never copies more than it
    // frees: with 600 of 1000 bytes consumed, 400 move.
    if (inputStart_ > 0 && inputStart_ * 2 >= input_.size()) {
      input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(inputStart_));
      inputStart_ = 0;
    }
    const std::size_t old = input_.size();
    input_.resize(old + kReadChunk);
    const std::ptrdiff_t n = socket_.receive(input_.data() + old, kReadChunk);
    input_.resize(old + (n > 0 ? static_cast<std::size_t>(n) : 0));
    if (n > 0) continue;
    if (n == Socket::kWouldBlock) return;
    // End of stream or a socket error: the host is gone; what is buffered can still be handed out.
    socket_.close();
  }
}

std::optional<std::size_t> Connection::completeMessageSize() {
  const std::size_t available = input_.size() - inputStart_;
  if (available < sizeof(SIMCONNECT_RECV)) return std::nullopt;
  const std::byte* head = input_.data() + inputStart_;
  const std::uint32_t size = wire::getU32(head);
  const std::uint32_t id = wire::getU32(head + 8);
  // The size is judged from the header alone, so an oversized claim fails at once instead of being
  // buffered.
  bool malformed = size < sizeof(SIMCONNECT_RECV) || size > simconnect::kMaxMessageSize;
  if (!malformed && available >= size) {
    malformed = size < minimumMessageSize(id);
    if (!malformed && id == SIMCONNECT_RECV_ID_ENUMERATE_SIMOBJECT_AND_LIVERY_LIST) {
      // 64-bit arithmetic keeps a huge entry count from wrapping round to a small product that
      // would pass.
      const std::uint64_t entries = wire::getU32(head + 16);
      malformed =
          sizeof(SIMCONNECT_RECV_LIST_TEMPLATE) + entries * sizeof(SIMCONNECT_ENUMERATE_SIMOBJECT_LIVERY) >
          size;
    }
  }
  if (malformed) {
    // Nothing after a bad frame can be trusted: the connection counts as lost from here on.
    socket_.close();
    input_.clear();
    inputStart_ = 0;
    return std::nullopt;
  }
  if (available < size) return std::nullopt;
  return size;
}

HRESULT Connection::next(SIMCONNECT_RECV** message, DWORD* size) {
  auto length = completeMessageSize();
  if (!length && socket_.valid()) {
    fill();
    length = completeMessageSize();
  }
  if (!length) return socket_.valid() ? E_FAIL : gone();
  // Rounds up to whole 8-byte words: 20 bytes take 3 words. The next successful call overwrites
  // this buffer, so the pointer handed out lasts only until then.
  current_.assign((*length + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t), 0);
  std::memcpy(current_.data(), input_.data() + inputStart_, *length);
  inputStart_ += *length;
  if (inputStart_ == input_.size()) {
    input_.clear();
    inputStart_ = 0;
  }
  *message = reinterpret_cast<SIMCONNECT_RECV*>(current_.data());
  // Once consumed, the quit message is out of quitWaiting's sight, so gone needs this flag.
  if ((*message)->dwID == SIMCONNECT_RECV_ID_QUIT) quitSeen_ = true;
  if (size != nullptr) *size = static_cast<DWORD>(*length);
  return S_OK;
}

}  // namespace simconnect
