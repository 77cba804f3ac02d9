/*
 * Accepts loopback TCP connections and serves two protocols on them: framed binary requests for
 * the simulation, and text commands answered by a handler. A client session reads a four-byte size
 * and then the rest of the frame, and its first frame must be a valid hello before later ones
 * reach the simulation. Messages come back through send(), which queues them for gathered writes
 * and drops a client whose backlog passes the limit. The session's handlers hold a shared pointer
 * to it, so it outlives its removal from the server's set. Stopping closes the acceptor and waits
 * for that set to empty, up to a deadline.
 */
#include "server.h"

#include <array>
#include <cstdio>
#include <deque>
#include <stdexcept>

#include "simconnect_api.h"
#include "simconnect_limits.h"
#include "simconnect_wire.h"

namespace simhost {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

namespace {

// One write gathers at most this many queued messages and bytes.
constexpr std::size_t kMaxBuffersPerWrite = 256;
constexpr std::size_t kMaxBytesPerWrite = 256 * 1024;
// A control command line longer than this is not a command.
constexpr std::size_t kMaxControlLine = 4096;

}  // namespace

asio::ip::address loopbackAddress(const std::string& text) {
  error_code ec;
  const auto address = asio::ip::make_address(text == "localhost" ? "127.0.0.1" : text, ec);
  if (ec || !address.is_loopback()) throw std::runtime_error("not a loopback address: " + text);
  return address;
}

namespace {

// Opens, binds and listens; throws std::runtime_error naming the address when it cannot.
void listen(tcp::acceptor& acceptor, const std::string& address, std::uint16_t port) {
  const tcp::endpoint endpoint(loopbackAddress(address), port);
  error_code ec;
  acceptor.open(endpoint.protocol(), ec);
  // The option has to be set between open and bind to affect the bind. Each step runs only if the
  // one before succeeded, so ec keeps the first error for the message below.
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec)
    throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port) + ": " +
                             ec.message());
}

}  // namespace

// Three flags carry the session's state. writing_ means a write is in flight, closing_ means
// send() takes nothing more, and finished_ means the socket is closed and the simulation has let
// go. client_ stays 0 until the hello is accepted.
class Session : public ClientLink, public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, Server& server) : socket_(std::move(socket)), server_(server) {}

  void start() { readHeader(); }

  void send(Message message) override {
    if (finished_ || closing_) return;
    // The new message counts before the test: with a limit of 1000 bytes and 900 queued, one of
    // 200 makes 1100 and drops the client. That message is not queued.
    queued_ += message.size();
    if (queued_ > server_.maxQueuedBytes_) {
      std::fprintf(stderr, "simhost: client %u stopped reading; connection dropped\n", client_);
      closing_ = true;
      endSoon();
      return;
    }
    queue_.push_back(std::move(message));
    // With a write in flight nothing is started here; its completion handler finds the new message
    // in the queue.
    if (!writing_) writeNext();
  }

  std::size_t queuedBytes() const override { return queued_; }

  // Lets queued messages go out first: the write handler ends the session once the queue is empty.
  // With no write in flight nothing is queued, because send() starts one whenever none is running,
  // so the session can end at once.
  void close() override {
    if (closing_) return;
    closing_ = true;
    if (!writing_) endSoon();
  }

  // The simulation calls send() and close() while it walks its clients, so the connection ends in a
  // handler of its own, never under the caller's feet.
  void endSoon() {
    asio::post(socket_.get_executor(), [self = shared_from_this()] { self->finish(); });
  }

  // Ends the connection at once: the socket closes and the simulation forgets the client. Abortive:
  // reset, as the system does for a process that died, with nothing flushed and no quit message.
  void finish(bool abortive = false) {
    // Several paths lead here, and closing the socket makes pending operations complete with an
    // error that calls this again. Only the first call may do the work.
    if (finished_) return;
    finished_ = true;
    error_code ignored;
    if (abortive) {
      // A linger time of zero makes close() reset the connection instead of shutting it down in
      // order.
      socket_.set_option(asio::socket_base::linger(true, 0), ignored);
    } else {
      socket_.shutdown(tcp::socket::shutdown_both, ignored);
    }
    socket_.close(ignored);
    queue_.clear();
    queued_ = 0;
    // A connection that ended before its hello was accepted is unknown to the simulation.
    if (client_ != 0) server_.simulation_.disconnect(client_);
    client_ = 0;
    // Comes last because it drops the set's reference to this session. The caller must hold
    // another one, as the handlers do through self and the server's loops through their copy of
    // the set.
    server_.closed(this);
  }

 private:
  void readHeader() {
    asio::async_read(socket_, asio::buffer(header_), [self = shared_from_this()](error_code ec, std::size_t) {
      if (ec) return self->finish();
      const std::uint32_t size = simconnect::wire::getU32(self->header_.data());
      // A frame size the protocol cannot produce means the stream is lost; nothing after it is trusted.
      if (size < simconnect::wire::kHeaderSize || size > simconnect::wire::kMaxRequestSize)
        return self->finish();
      // The size counts its own four bytes, so a frame of 24 leaves 20 to read. onFrame takes two
      // 32-bit values from the front without checking the length, so the minimum size above must
      // cover them.
      self->frame_.resize(size - self->header_.size());
      self->readBody();
    });
  }

  void readBody() {
    asio::async_read(socket_, asio::buffer(frame_), [self = shared_from_this()](error_code ec, std::size_t) {
      if (ec) return self->finish();
      self->onFrame();
      // The next read waits until this frame has been handled, because it reuses frame_, which the
      // request body points into. Handling the frame may also have ended the session.
      if (!self->finished_) self->readHeader();
    });
  }

  // After the size come the operation, the send id and then the body. A connected client's frames
  // go straight to the simulation; before that, only a hello is accepted.
  void onFrame() {
    const std::uint32_t op = simconnect::wire::getU32(frame_.data());
    const std::uint32_t sendId = simconnect::wire::getU32(frame_.data() + 4);
    const std::span<const std::byte> body(frame_.data() + 8, frame_.size() - 8);
    Simulation& simulation = server_.simulation_;
    if (client_ != 0) {
      simulation.handle(client_, op, sendId, body);
      return;
    }
    simconnect::wire::Reader in(body);
    const auto magic = in.u32();
    const auto version = in.u32();
    const auto name = in.str();
    // The hello must be consumed exactly, and magic and version must match. The name must be
    // shorter than kNameSize, which leaves room for a closing NUL, and may not contain one.
    const bool hello = op == static_cast<std::uint32_t>(simconnect::wire::Op::kHello) && in.atEnd() &&
                       magic == simconnect::wire::kMagic && version == simconnect::wire::kProtocolVersion &&
                       name->size() < simconnect::kNameSize && name->find('\0') == std::string::npos;
    if (!hello || simulation.quitting()) return finish();
    // From here the simulation can reach this session as a ClientLink, and later frames carry this
    // id.
    client_ = simulation.connect(*name, *this);
  }

  // Writes what is queued, many small messages in one system call; one write in flight at a time.
  void writeNext() {
    writing_ = true;
    buffers_.clear();
    std::size_t bytes = 0;
    for (const Message& message : queue_) {
      // The byte limit applies only from the second message on, so one larger than the limit still
      // goes out, alone. Messages of 200 KB and 100 KB would exceed 256 KB together and take two
      // writes.
      if (buffers_.size() == kMaxBuffersPerWrite || (bytes > 0 && bytes + message.size() > kMaxBytesPerWrite))
        break;
      // Buffers point into the queued messages and copy nothing. Those messages stay at the front
      // until the handler pops them, and adding to the back of a deque leaves references to its
      // elements valid.
      buffers_.emplace_back(message.data(), message.size());
      bytes += message.size();
    }
    asio::async_write(socket_, buffers_, [self = shared_from_this()](error_code ec, std::size_t) {
      self->writing_ = false;
      if (ec || self->finished_) return self->finish();
      // Removes just what this write carried; send() may have added more behind it in the
      // meantime.
      for (std::size_t i = 0; i < self->buffers_.size(); ++i) {
        self->queued_ -= self->queue_.front().size();
        self->queue_.pop_front();
      }
      // A normal close waits for the queue to empty, while a client dropped for its backlog ends
      // without the rest being written.
      if (self->closing_ && (self->queue_.empty() || self->queued_ > self->server_.maxQueuedBytes_))
        return self->finish();
      if (!self->queue_.empty()) return self->writeNext();
      // The queue ran dry: facility replies waiting for room go on.
      if (self->client_ != 0) self->server_.simulation_.pump(self->client_);
    });
  }

  tcp::socket socket_;
  Server& server_;
  std::array<std::byte, 4> header_{};
  std::vector<std::byte> frame_;
  std::deque<Message> queue_;
  std::vector<asio::const_buffer> buffers_;  // the write in flight: the first buffers_.size() queued messages
  std::size_t queued_ = 0;
  bool writing_ = false;
  bool closing_ = false;
  bool finished_ = false;
  std::uint32_t client_ = 0;
};

Server::Server(asio::io_context& io, Simulation& simulation, const std::string& address, std::uint16_t port,
               std::size_t maxQueuedBytes)
    : io_(io), simulation_(simulation), acceptor_(io), deadline_(io), maxQueuedBytes_(maxQueuedBytes) {
  listen(acceptor_, address, port);
  // Read back from the socket because port 0 lets the system choose one.
  port_ = acceptor_.local_endpoint().port();
}

void Server::start() {
  accept();
}

// Each completion starts the next accept, also after a failed one, until the acceptor is closed or
// stop() has been called.
void Server::accept() {
  acceptor_.async_accept([this](error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || stopping_) return;
    if (!ec) {
      error_code ignored;
      // Sends small messages at once instead of holding them back to be merged with later ones.
      socket.set_option(tcp::no_delay(true), ignored);
      auto session = std::make_shared<Session>(std::move(socket), *this);
      sessions_.insert(session);
      session->start();
    }
    accept();
  });
}

void Server::closed(Session* session) {
  for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
    if (it->get() == session) {
      sessions_.erase(it);
      break;
    }
  }
  // Before stop() an empty set means only that no client is connected just now.
  if (stopping_ && sessions_.empty() && onDrained) onDrained();
}

std::size_t Server::dropAll() {
  auto open = sessions_;  // finish() erases from the set
  for (const auto& session : open) session->finish(/*abortive=*/true);
  return open.size();
}

// Sessions are not closed here before the deadline; until then they leave through their own
// close() or when the client disconnects. With none open, onDrained runs inside this call.
void Server::stop(std::chrono::milliseconds deadline) {
  if (stopping_) return;
  stopping_ = true;
  error_code ignored;
  acceptor_.close(ignored);
  if (sessions_.empty()) {
    if (onDrained) onDrained();
    return;
  }
  deadline_.expires_after(deadline);
  deadline_.async_wait([this](error_code ec) {
    if (ec) return;
    auto open = sessions_;  // finish() erases from the set
    for (const auto& session : open) session->finish();
  });
}

ControlServer::ControlServer(asio::io_context& io, const std::string& address, std::uint16_t port,
                             Handler handler)
    : acceptor_(io), handler_(std::move(handler)) {
  listen(acceptor_, address, port);
  port_ = acceptor_.local_endpoint().port();
  // Accepting begins with construction, whereas Server waits for start().
  accept();
}

// Ends accepting only; control connections already open go on being answered.
void ControlServer::stop() {
  error_code ignored;
  acceptor_.close(ignored);
}

namespace {

// One control connection: reads a line, answers it, reads the next.
struct ControlSession : std::enable_shared_from_this<ControlSession> {
  ControlSession(tcp::socket s, ControlServer::Handler h) : socket(std::move(s)), handler(std::move(h)) {}
  void read() {
    // A line that fills the buffer without a newline makes the read fail. The handler then returns
    // without starting another operation, which releases the last reference to the session and
    // closes its socket.
    asio::async_read_until(socket, asio::dynamic_buffer(input, kMaxControlLine), '\n',
                           [self = shared_from_this()](error_code ec, std::size_t length) {
                             if (ec) return;
                             // length includes the newline, and bytes after it stay for the next
                             // read. From "status\r\nstep\n" the first 8 characters are taken,
                             // trimmed to "status", and "step\n" remains.
                             std::string line = self->input.substr(0, length);
                             self->input.erase(0, length);
                             while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                               line.pop_back();
                             // Kept in a member because the buffer must outlive the asynchronous
                             // write. The next line is read only after the reply is written, so
                             // replies keep the order of the commands.
                             self->reply = self->handler(line) + "\n";
                             asio::async_write(self->socket, asio::buffer(self->reply),
                                               [self](error_code written, std::size_t) {
                                                 if (!written) self->read();
                                               });
                           });
  }
  tcp::socket socket;
  ControlServer::Handler handler;
  std::string input;
  std::string reply;
};

}  // namespace

void ControlServer::accept() {
  acceptor_.async_accept([this](error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted) return;
    // Nothing stores the control session; the handler of its pending operation is what keeps it
    // alive.
    if (!ec) std::make_shared<ControlSession>(std::move(socket), handler_)->read();
    accept();
  });
}

}  // namespace simhost
