#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace aerohub::testing {

// The client application's local endpoint, as far as the relay can tell: records every request
// and answers each with the scripted status, content type and body.
class FakeEndpoint {
 public:
  struct Seen {
    std::string method, target, body;
    std::vector<std::pair<std::string, std::string>> headers;  // in arrival order
  };

  explicit FakeEndpoint(std::uint16_t port = 0);  // 0: an ephemeral port
  ~FakeEndpoint();
  std::uint16_t port() const { return port_; }
  std::vector<Seen> seen() const;

  int status = 200;
  std::string contentType;  // none when empty
  std::string body = "answer";

 private:
  void serve();

  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::uint16_t port_;
  mutable std::mutex mutex_;
  std::vector<Seen> seen_;
  std::thread thread_;
};

struct HttpResult {
  int status = 0;
  std::string body;
  std::map<std::string, std::string> headers;
};

// One plain or TLS request to 127.0.0.1:port; status 0 when it failed.
HttpResult httpRequest(std::uint16_t port, const std::string& method, const std::string& target,
                       const std::string& body = "", bool tls = false);

}  // namespace aerohub::testing
