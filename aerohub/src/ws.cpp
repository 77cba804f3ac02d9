#include "ws.h"

#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>

#include <deque>
#include <thread>

#include "config/fatal.h"
#include "config/logger.h"
#include "net/accept_loop.h"
#include "utils/text.h"
#include "ws/origin_policy.h"

namespace aerohub {
namespace {
constexpr const char* kLogModule = "aerohub::ws";

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using WsStream = websocket::stream<beast::tcp_stream>;

// Errors that mean an ordinary end of the connection: a cancelled operation or a completed close
// handshake.
bool quietError(const boost::system::error_code& ec) {
  return ec == asio::error::operation_aborted || ec == websocket::error::closed;
}

// The connection's outbound queue: texts are written one at a time, in order, on the connection's
// strand; nothing outside the strand touches the queue.
class WsSender final : public ClientSender, public std::enable_shared_from_this<WsSender> {
 public:
  WsSender(std::shared_ptr<WsStream> ws, std::size_t maxQueuedBytes)
      : ws_(std::move(ws)), maxQueuedBytes_(maxQueuedBytes) {}

  void send(Payload text) override {
    asio::post(ws_->get_executor(), [self = shared_from_this(), text = std::move(text)]() mutable {
      self->enqueue(std::move(text));
    });
  }

  // The connection has ended: later texts are dropped.
  void close() {
    asio::post(ws_->get_executor(), [self = shared_from_this()] {
      self->closed_ = true;
      self->queue_.clear();
    });
  }

 private:
  void enqueue(Payload text) {
    if (closed_) return;
    if (queuedBytes_ + text->size() > maxQueuedBytes_) {
      AH_WARN("client does not read its messages ({} bytes queued); closing it", queuedBytes_);
      closed_ = true;
      queue_.clear();
      beast::get_lowest_layer(*ws_).socket().close();
      return;
    }
    queuedBytes_ += text->size();
    queue_.push_back(std::move(text));
    if (!writing_) writeNext();
  }

  void writeNext() {
    writing_ = true;
    ws_->text(true);
    ws_->async_write(
        asio::buffer(*queue_.front()),
        [self = shared_from_this()](boost::system::error_code ec, std::size_t) { self->written(ec); });
  }

  void written(boost::system::error_code ec) {
    writing_ = false;
    if (ec) {
      if (!closed_) AH_WARN("error sending websocket msg: {}", ec.message());
      closed_ = true;
      queue_.clear();
      queuedBytes_ = 0;
      return;
    }
    if (queue_.empty()) return;  // cleared by close() while the write was in flight
    queuedBytes_ -= queue_.front()->size();
    queue_.pop_front();
    if (!queue_.empty() && !closed_) writeNext();
  }

  std::shared_ptr<WsStream> ws_;
  std::size_t maxQueuedBytes_;
  // Shared with the other clients a broadcast reached; each entry stays alive until written.
  std::deque<Payload> queue_;
  std::size_t queuedBytes_ = 0;
  bool writing_ = false;
  bool closed_ = false;
};

// Closes a connection's sender when the session leaves, by any way out.
class SenderClose {
 public:
  explicit SenderClose(std::shared_ptr<WsSender> sender) : sender_(std::move(sender)) {}
  ~SenderClose() { sender_->close(); }
  SenderClose(const SenderClose&) = delete;
  SenderClose& operator=(const SenderClose&) = delete;
  SenderClose(SenderClose&&) = delete;
  SenderClose& operator=(SenderClose&&) = delete;

 private:
  std::shared_ptr<WsSender> sender_;
};

// Once the simulator has opened and then quit, the next frame of any client ends the bridge.
void shutdownCheck(const BridgeState& state) {
  // Both flags are needed: a quit reported without an earlier open does not end the process.
  if (!(state.simOpened.load() && state.simQuit.load())) return;
  AH_WARN("_____________________________________________________");
  AH_WARN("************** Connection with sim has been lost, shutting down in 1 seconds");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  endProcess(0);
}

// Tells an absent header (nullopt) from an empty one. The view points into `req`, which must
// outlive it.
std::optional<std::string_view> header(const http::request<http::string_body>& req, http::field f) {
  const auto it = req.find(f);
  if (it == req.end()) return std::nullopt;
  return std::string_view(it->value().data(), it->value().size());
}

// Answers a request that will not become a WebSocket. The caller must await it, since `stream` and
// `req` are used by reference. A failed write is ignored, as the connection ends either way.
asio::awaitable<void> refuse(beast::tcp_stream& stream, const http::request<http::string_body>& req,
                             http::status status, std::string body) {
  http::response<http::string_body> res{status, req.version()};
  res.set(http::field::content_type, "text/plain; charset=utf-8");
  res.keep_alive(false);
  res.body() = std::move(body);
  res.prepare_payload();
  boost::system::error_code ec;
  co_await http::async_write(stream, res, asio::redirect_error(asio::use_awaitable, ec));
  stream.socket().shutdown(tcp::socket::shutdown_send, ec);
}

asio::awaitable<void> runSession(tcp::socket socket, HandlerContext& ctx, WsLimits limits) {
  beast::tcp_stream stream(std::move(socket));
  beast::flat_buffer buffer;
  http::request<http::string_body> req;
  boost::system::error_code ec;
  stream.expires_after(std::chrono::seconds(30));
  co_await http::async_read(stream, buffer, req, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return;
  stream.expires_never();

  const std::string_view target(req.target().data(), req.target().size());
  if (target.substr(0, target.find('?')) != "/sim_data") {
    co_await refuse(stream, req, http::status::not_found, "Not Found");
    co_return;
  }
  if (!websocket::is_upgrade(req)) {
    co_await refuse(stream, req, http::status::bad_request, "Bad Request: expected a WebSocket upgrade");
    co_return;
  }
  if (!upgradeAllowed(header(req, http::field::origin), header(req, http::field::host))) {
    AH_WARN("refused a WebSocket upgrade from origin '{}' for host '{}'",
            header(req, http::field::origin).value_or(""), header(req, http::field::host).value_or(""));
    co_await refuse(stream, req, http::status::forbidden, "Forbidden");
    co_return;
  }

  auto ws = std::make_shared<WsStream>(std::move(stream));
  ws->set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  ws->read_message_max(limits.maxMessageBytes);
  // Control frames are not commands, but they still find a bridge whose simulator is gone.
  ws->control_callback(
      [state = ctx.state](websocket::frame_type, beast::string_view) { shutdownCheck(*state); });
  co_await ws->async_accept(req, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return;
  AH_INFO("establishing client connection... WebSocket");

  auto sender = std::make_shared<WsSender>(ws, limits.maxQueuedBytes);
  // However the session ends: out of the registry first, then later texts are dropped.
  const SenderClose closeOnExit{sender};
  // Replies go straight to `self`; the registry is only for those who push to every client.
  const ClientRegistration registration(ctx.registry, ClientEntry{makeClientId(), sender});
  const ClientEntry& self = registration.entry();
  const std::string& id = self.id;

  for (;;) {
    beast::flat_buffer frame;
    co_await ws->async_read(frame, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) {
      if (!quietError(ec) && ec != asio::error::eof) {
        AH_WARN("error receiving message for id {}): {}", id, ec.message());
      }
      break;
    }
    shutdownCheck(*ctx.state);
    if (ws->got_text()) co_await handleText(beast::buffers_to_string(frame.data()), self, ctx);
  }
}

}  // namespace

std::string makeClientId() {
  // One generator per thread: it is seeded from the operating system's random source.
  thread_local boost::uuids::random_generator generate;
  const boost::uuids::uuid u = generate();
  std::string out;
  out.reserve(32);
  for (auto byte : u) appendHex(out, byte);
  return out;
}

// Owns the acceptor that the loop uses by reference. The lambda is not itself a coroutine; it
// returns runSession's task, which keeps its own copies of the socket and limits.
asio::awaitable<void> runWsServer(tcp::acceptor acceptor, HandlerContext& ctx, WsLimits limits) {
  co_await acceptConnections(acceptor, kLogModule, "websocket", [&ctx, limits](tcp::socket socket) {
    return runSession(std::move(socket), ctx, limits);
  });
}

}  // namespace aerohub
