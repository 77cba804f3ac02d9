// The loopback listener and its sessions: one session per client connection, reading request frames
// and writing messages, one write in flight at a time. Everything runs on the host's single thread.
#ifndef SIMHOST_SERVER_H
#define SIMHOST_SERVER_H

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include <utility>  // Boost 1.74's Asio uses std::exchange without including it

#include <boost/asio.hpp>

#include "simulation.h"

namespace simhost {

class Session;

// Throws std::runtime_error when the address is not a loopback address.
boost::asio::ip::address loopbackAddress(const std::string& text);

class Server {
 public:
  // Binds at once; throws std::runtime_error when the address is not loopback or cannot be bound.
  Server(boost::asio::io_context& io, Simulation& simulation, const std::string& address, std::uint16_t port,
         std::size_t maxQueuedBytes);
  std::uint16_t port() const { return port_; }
  void start();
  // Stops accepting; open sessions close once their queued messages are written, or at `deadline`.
  void stop(std::chrono::milliseconds deadline);
  // Resets every open session at once, as a simulator that crashed leaves them, and goes on
  // accepting; the number dropped.
  [[nodiscard]] std::size_t dropAll();
  std::size_t openSessions() const { return sessions_.size(); }
  // Called when the last session has closed after stop().
  std::function<void()> onDrained;

 private:
  friend class Session;
  void accept();
  void closed(Session* session);

  boost::asio::io_context& io_;
  Simulation& simulation_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer deadline_;
  std::uint16_t port_ = 0;
  std::size_t maxQueuedBytes_;
  bool stopping_ = false;
  std::set<std::shared_ptr<Session>> sessions_;
};

// Line-oriented control commands on a loopback port: one command per line, one reply per line.
class ControlServer {
 public:
  using Handler = std::function<std::string(const std::string&)>;
  ControlServer(boost::asio::io_context& io, const std::string& address, std::uint16_t port, Handler handler);
  std::uint16_t port() const { return port_; }
  void stop();

 private:
  void accept();
  boost::asio::ip::tcp::acceptor acceptor_;
  Handler handler_;
  std::uint16_t port_ = 0;
};

}  // namespace simhost

#endif  // SIMHOST_SERVER_H
