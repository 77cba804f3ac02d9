// The relay routes served in-process, forwarding to a recording endpoint.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <thread>

#include "manager/http_manager.h"
#include "support/bridge_process.h"
#include "support/fake_endpoint.h"
#include "support/log_capture.h"
#include "utils/form_codec.h"

namespace aerohub {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using aerohub::testing::FakeEndpoint;
using aerohub::testing::httpRequest;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::string_view kRelayFailure =
    R"(Unhandled rejection: UnityHttpError { code: 503, message: "Endpoint not available" })";

// The relay routes served on an ephemeral port by a worker of their own, until the end of scope.
class RelayServer {
 public:
  explicit RelayServer(RelayTarget target, RelayServerTimeouts timeouts = {},
                       asio::ssl::context* tls = nullptr) {
    tcp::acceptor acceptor(io_, {asio::ip::make_address("127.0.0.1"), 0});
    port_ = acceptor.local_endpoint().port();
    asio::co_spawn(io_, runHttpServer(std::move(acceptor), std::move(target), tls, timeouts), asio::detached);
    worker_ = std::thread([this] { io_.run(); });
  }
  ~RelayServer() {
    io_.stop();
    worker_.join();
  }
  RelayServer(const RelayServer&) = delete;
  RelayServer& operator=(const RelayServer&) = delete;
  [[nodiscard]] std::uint16_t port() const { return port_; }

 private:
  asio::io_context io_;
  std::uint16_t port_ = 0;
  std::thread worker_;
};

class RelayTest : public ::testing::Test {
 protected:
  void start(std::uint16_t endpointPort) {
    server_ = std::make_unique<RelayServer>(RelayTarget{"127.0.0.1", endpointPort});
    port_ = server_->port();
  }
  std::unique_ptr<RelayServer> server_;
  std::uint16_t port_ = 0;
};

std::string headerOf(const FakeEndpoint::Seen& s, const std::string& name) {
  for (const auto& [k, v] : s.headers) {
    if (k == name) return v;
  }
  return "<absent>";
}

TEST_F(RelayTest, GetRelaysPathAndQueryAndAnswers200) {
  FakeEndpoint endpoint;
  endpoint.status = 404;
  endpoint.body = "not here";
  start(endpoint.port());
  const auto root = httpRequest(port_, "GET", "/");
  EXPECT_EQ(root.status, 200) << "the endpoint's own status is not passed on";
  EXPECT_EQ(root.body, "not here");
  EXPECT_EQ(root.headers.at("Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(root.headers.at("Access-Control-Allow-Credentials"), "true");
  EXPECT_EQ(root.headers.count("Content-Type"), 0U);

  httpRequest(port_, "GET", "/a/b%2Fc?a=1&b=2");
  httpRequest(port_, "GET", "/q?x=hello%20world&y=a%26b%3Dc%23d");
  const auto seen = endpoint.seen();
  ASSERT_EQ(seen.size(), 3U);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].target, "/");
  EXPECT_EQ(headerOf(seen[0], "Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(headerOf(seen[0], "Access-Control-Allow-Credentials"), "true");
  EXPECT_EQ(seen[1].target, "/a/b%2Fc?a=1&b=2") << "the path keeps its encoding";
  // Decoded on the way in and encoded again: data stays data.
  EXPECT_EQ(seen[2].target, "/q?x=hello%20world&y=a%26b%3Dc%23d");
}

TEST_F(RelayTest, PostSendsTheBodyOrFiller) {
  FakeEndpoint endpoint;
  start(endpoint.port());
  EXPECT_EQ(httpRequest(port_, "POST", "/p", "").status, 200);
  EXPECT_EQ(httpRequest(port_, "POST", "/p?k=v", R"({"a":1})").body, "answer");
  const auto seen = endpoint.seen();
  ASSERT_EQ(seen.size(), 2U);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].body, "filler");
  EXPECT_EQ(headerOf(seen[0], "Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(seen[1].body, R"({"a":1})");
  EXPECT_EQ(seen[1].target, "/p?k=v");
  // Only the relay's own headers go out, in order, before the framing ones.
  std::vector<std::string> names;
  for (const auto& [k, v] : seen[1].headers) names.push_back(k);
  const std::vector<std::string> own{"Content-Type", "Access-Control-Allow-Origin",
                                     "Access-Control-Allow-Credentials"};
  auto at = std::search(names.begin(), names.end(), own.begin(), own.end());
  EXPECT_NE(at, names.end());
}

TEST_F(RelayTest, AnswersAreDecodedByTheirCharset) {
  FakeEndpoint endpoint;
  endpoint.contentType = "text/plain; charset=ISO-8859-1";
  endpoint.body = "caf\xe9";
  start(endpoint.port());
  EXPECT_EQ(httpRequest(port_, "GET", "/").body, "caf\xc3\xa9");
  endpoint.contentType = "text/plain";
  endpoint.body = "bad \xff end";
  EXPECT_EQ(httpRequest(port_, "GET", "/").body, "bad \xef\xbf\xbd end");
}

TEST_F(RelayTest, NothingListeningGives500) {
  const auto closedPort = aerohub::testing::freePort();
  start(closedPort);
  for (const char* method : {"GET", "POST"}) {
    const auto r = httpRequest(port_, method, "/x");
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, kRelayFailure);
    EXPECT_EQ(r.headers.at("Content-Type"), "text/plain; charset=utf-8");
  }
}

TEST_F(RelayTest, OtherMethodsAre405AndNotRelayed) {
  FakeEndpoint endpoint;
  start(endpoint.port());
  for (const char* method : {"PUT", "DELETE", "OPTIONS", "PATCH"}) {
    const auto r = httpRequest(port_, method, "/x");
    EXPECT_EQ(r.status, 405) << method;
    EXPECT_EQ(r.body, "HTTP method not allowed");
  }
  EXPECT_TRUE(endpoint.seen().empty());
}

TEST(RelayQuery, DecodesAndForwards) {
  EXPECT_EQ(forwardedQuery(*parseQuery("")), "");
  EXPECT_EQ(forwardedQuery(*parseQuery("a=1")), "?a=1");
  EXPECT_EQ(forwardedQuery(*parseQuery("b=2&a=1")), "?a=1&b=2");
  EXPECT_EQ(forwardedQuery(*parseQuery("a=1&a=2")), "?a=2");
  EXPECT_EQ(forwardedQuery(*parseQuery("flag&x=")), "?flag=&x=");
  EXPECT_EQ(parseQuery("v=one+two%21")->at("v"), "one two!");
  EXPECT_FALSE(parseQuery("v=%ff%fe").has_value()) << "not text";
  // A "%" without two hexadecimal digits is data.
  EXPECT_EQ(formDecode("100%"), "100%");
  EXPECT_EQ(formDecode("%4"), "%4");
  EXPECT_EQ(formDecode("%zz%41"), "%zzA");
  EXPECT_EQ(formEncode("a b&c=d#\xC3\xA9~"), "a%20b%26c%3Dd%23%C3%A9~");
  EXPECT_EQ(escapedBytes(std::string("a\"b\n\x01\xff", 6)), R"(b"a\"b\n\x01\xff")");
}

// The client application's endpoint gone quiet: it accepts and then says nothing, or sends the
// headers of its answer and stalls in the body.
class SilentEndpoint {
 public:
  explicit SilentEndpoint(bool sendsHeaders)
      : sendsHeaders_(sendsHeaders), port_(acceptor_.local_endpoint().port()) {
    accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~SilentEndpoint() {
    io_.stop();
    thread_.join();
  }
  SilentEndpoint(const SilentEndpoint&) = delete;
  SilentEndpoint& operator=(const SilentEndpoint&) = delete;
  [[nodiscard]] std::uint16_t port() const { return port_; }

 private:
  void accept() {
    acceptor_.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
      if (ec) return;
      if (sendsHeaders_) {
        static constexpr std::string_view kCut = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial";
        asio::write(socket, asio::buffer(kCut), ec);
      }
      held_.push_back(std::move(socket));
      accept();
    });
  }

  asio::io_context io_;
  tcp::acceptor acceptor_{io_, {asio::ip::make_address("127.0.0.1"), 0}};
  bool sendsHeaders_;
  std::uint16_t port_;
  std::vector<tcp::socket> held_;
  std::thread thread_;
};

TEST(RelayTimeouts, DefaultsAreTenSecondsOutAndThirtyIdle) {
  EXPECT_EQ(RelayTarget{}.timeout, 10s);
  EXPECT_EQ(RelayServerTimeouts{}.headers, 10s);
  EXPECT_EQ(RelayServerTimeouts{}.idle, 30s);
}

TEST(RelayTimeouts, ASilentEndpointGivesTheFailureReplyOnceTheRelayTimesOut) {
  struct Case {
    bool sendsHeaders;
    const char* logged;  // {} stands for the relay's name
  };
  const Case cases[] = {{false, "{}, result is not okay"}, {true, "Error reading response from Unity"}};
  for (const auto& c : cases) {
    SilentEndpoint endpoint(c.sendsHeaders);
    const RelayTarget target{"127.0.0.1", endpoint.port(), 300ms};
    RelayServer server(target);
    for (const std::string relay : {"get_unity", "post_unity"}) {
      aerohub::testing::LogCapture log;
      const auto started = Clock::now();
      const auto r = httpRequest(server.port(), relay == "get_unity" ? "GET" : "POST", "/slow", "x");
      EXPECT_GE(Clock::now() - started, target.timeout);
      EXPECT_EQ(r.status, 500) << relay;
      EXPECT_EQ(r.body, kRelayFailure) << relay;
      std::string line = c.logged;
      if (const auto at = line.find("{}"); at != std::string::npos) line.replace(at, 2, relay);
      EXPECT_TRUE(log.contains(line)) << relay << ": " << line;
    }
  }
}

// A caller on a raw connection, to stay silent at any point of a request.
class RawCaller {
 public:
  explicit RawCaller(std::uint16_t port) { socket_.connect({asio::ip::make_address("127.0.0.1"), port}); }
  tcp::socket& socket() { return socket_; }
  void send(std::string_view bytes) { asio::write(socket_, asio::buffer(bytes)); }
  // Runs one asynchronous operation on the caller's socket for at most five seconds.
  template <typename Start>
  boost::system::error_code bounded(Start start) {
    boost::system::error_code result = asio::error::timed_out;
    bool done = false;
    start([&](boost::system::error_code ec, auto&&...) {
      result = ec;
      done = true;
    });
    io_.restart();
    io_.run_for(5s);
    if (!done) {
      socket_.cancel();
      io_.restart();
      io_.run();
      return asio::error::timed_out;
    }
    return result;
  }
  // One answer on the keep-alive connection; status 0 when none came.
  int answer() {
    http::response<http::string_body> res;
    const auto ec = bounded([&](auto handler) { http::async_read(socket_, buffer_, res, handler); });
    return ec ? 0 : static_cast<int>(res.result_int());
  }
  // How long the server took, from `since`, to close the connection; nothing while it stays open.
  std::optional<Clock::duration> closedAfter(Clock::time_point since) {
    // Reads give up after a slice, so that the deadline is kept.
    const timeval slice{0, 50'000};
    ::setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof slice);
    char scratch[512];
    while (Clock::now() < since + 5s) {
      const auto n = ::recv(socket_.native_handle(), scratch, sizeof scratch, 0);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return Clock::now() - since;
    }
    return std::nullopt;
  }

 private:
  asio::io_context io_;
  tcp::socket socket_{io_};
  beast::flat_buffer buffer_;
};

// Timers never fire early; the caller's clock starts a moment before the server's.
constexpr auto kEarly = 30ms;

TEST(RelayTimeouts, SilentCallersAreClosed) {
  FakeEndpoint endpoint;
  const RelayServerTimeouts timeouts{.idle = 600ms, .headers = 150ms};
  RelayServer server(RelayTarget{"127.0.0.1", endpoint.port()}, timeouts);
  const auto port = server.port();

  struct Case {
    const char* name;
    std::string sent;
    std::chrono::milliseconds closesAfter;
  };
  const Case cases[] = {
      {"nothing sent", "", timeouts.headers},
      {"headers cut short", "GET / HTTP/1.1\r\nHost: x\r\n", timeouts.headers},
      {"body cut short", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\nabc", timeouts.idle},
  };
  for (const auto& c : cases) {
    const auto started = Clock::now();
    RawCaller caller(port);
    caller.send(c.sent);
    const auto closed = caller.closedAfter(started);
    ASSERT_TRUE(closed.has_value()) << c.name << ": still open";
    EXPECT_GE(*closed, c.closesAfter - kEarly) << c.name;
  }

  // Between requests a keep-alive connection may rest longer than a request's headers may take.
  RawCaller caller(port);
  const std::string request = "GET /k HTTP/1.1\r\nHost: x\r\n\r\n";
  caller.send(request);
  EXPECT_EQ(caller.answer(), 200);
  std::this_thread::sleep_for(timeouts.headers * 2);
  caller.send(request);
  const auto answered = Clock::now();
  EXPECT_EQ(caller.answer(), 200) << "an idle keep-alive connection is not held to the headers' time";
  const auto closed = caller.closedAfter(answered);
  ASSERT_TRUE(closed.has_value()) << "an idle keep-alive connection stays open";
  EXPECT_GE(*closed, timeouts.idle - kEarly);
  EXPECT_EQ(endpoint.seen().size(), 2U);
}

TEST(RelayTimeouts, SilentTlsCallersAreClosed) {
  aerohub::testing::BridgeHome home(0, "relay-tls");
  home.installCertificate();
  asio::ssl::context tls(asio::ssl::context::tls_server);
  tls.use_certificate_chain_file((home.workDir / "server.crt").string());
  tls.use_private_key_file((home.workDir / "server.key").string(), asio::ssl::context::pem);
  FakeEndpoint endpoint;
  // Long enough for a handshake on a loaded machine.
  const RelayServerTimeouts timeouts{.idle = 600ms, .headers = 500ms};
  RelayServer server(RelayTarget{"127.0.0.1", endpoint.port()}, timeouts, &tls);
  const auto port = server.port();

  {
    const auto started = Clock::now();
    RawCaller noHandshake(port);
    const auto closed = noHandshake.closedAfter(started);
    ASSERT_TRUE(closed.has_value()) << "a caller that never starts the handshake stays connected";
    EXPECT_GE(*closed, timeouts.headers - kEarly);
  }
  {
    // Answered and closed by the server, which then waits for the caller's close notification in
    // vain.
    RawCaller caller(port);
    asio::ssl::context clientTls(asio::ssl::context::tls_client);
    clientTls.set_verify_mode(asio::ssl::verify_none);  // the test's own throw-away certificate
    asio::ssl::stream<tcp::socket&> stream(caller.socket(), clientTls);
    auto ec = caller.bounded(
        [&](auto handler) { stream.async_handshake(asio::ssl::stream_base::client, handler); });
    ASSERT_FALSE(ec) << ec.message();
    http::request<http::string_body> req{http::verb::get, "/t", 11};
    req.set(http::field::host, "x");
    req.keep_alive(false);
    ec = caller.bounded([&](auto handler) { http::async_write(stream, req, handler); });
    ASSERT_FALSE(ec) << ec.message();
    http::response<http::string_body> res;
    beast::flat_buffer buffer;
    ec = caller.bounded([&](auto handler) { http::async_read(stream, buffer, res, handler); });
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_EQ(res.result_int(), 200U);
    EXPECT_TRUE(caller.closedAfter(Clock::now()).has_value())
        << "the server waits for ever for the caller's close notification";
  }
}

}  // namespace
}  // namespace aerohub
