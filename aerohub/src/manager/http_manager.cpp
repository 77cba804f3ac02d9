#include "manager/http_manager.h"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>

#include "config/logger.h"
#include "net/accept_loop.h"
#include "utils/form_codec.h"
#include "utils/text.h"
#include "utils/utf8.h"

namespace aerohub {
namespace {
constexpr const char* kLogModule = "aerohub::manager::http_manager";

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// 64 << 20 is 67,108,864 bytes (64 MiB). The limit applies to callers' requests and to the
// target's answers; both are held whole in memory, and a longer body makes the read end with an
// error.
constexpr std::size_t kMaxBodyBytes = 64 << 20;
// Sent whenever relay yields nothing, whatever the cause. The 503 is only part of the text; the
// reply itself carries status 500.
constexpr std::string_view kRelayFailure =
    "Unhandled rejection: UnityHttpError { code: 503, message: \"Endpoint not available\" }";

HttpResponse textReply(http::status status, unsigned version, std::string_view body) {
  HttpResponse res{status, version};
  res.set(http::field::content_type, "text/plain; charset=utf-8");
  res.body() = std::string(body);
  // Derives Content-Length from the body, so it has to come after the body is set.
  res.prepare_payload();
  return res;
}

// One request to the client application on a fresh connection, all of it within the target's
// time-out; nothing when it fails.
asio::awaitable<std::optional<std::string>> relay(const RelayTarget& target, http::verb method,
                                                  std::string pathAndQuery, std::optional<std::string> body,
                                                  const char* name) {
  const auto executor = co_await asio::this_coro::executor;
  // One absolute deadline is shared by both timers below, so the steps use up a single allowance:
  // with a 10 s time-out and 3 s spent resolving, 7 s remain for connecting, writing and reading.
  const auto deadline = std::chrono::steady_clock::now() + target.timeout;
  // Each step runs only while this is still clear, so the first failure skips the following ones
  // up to the check after the header read.
  boost::system::error_code ec;
  beast::tcp_stream stream(executor);
  http::request<http::string_body> req{method, pathAndQuery, 11};
  req.set(http::field::host, target.host + ":" + std::to_string(target.port));
  if (body) req.set(http::field::content_type, "text/plain; charset=utf-8");
  req.set("Access-Control-Allow-Origin", "*");
  req.set("Access-Control-Allow-Credentials", "true");
  if (body) req.body() = std::move(*body);
  req.prepare_payload();

  // The stream's timer does not cover name resolution; a timer of its own cancels it. Its handler may
  // run after this task has ended, so it shares the resolver.
  auto resolver = std::make_shared<tcp::resolver>(executor);
  asio::steady_timer resolveDeadline(executor, deadline);
  resolveDeadline.async_wait([resolver](boost::system::error_code e) {
    if (!e) resolver->cancel();
  });
  const auto endpoints = co_await resolver->async_resolve(target.host, std::to_string(target.port),
                                                          asio::redirect_error(asio::use_awaitable, ec));
  // Cancelling makes a handler that is still waiting see an error and leave the resolver alone.
  resolveDeadline.cancel();
  // From here the stream's own timer enforces the same deadline for the connect, the write and
  // both reads. If it has already passed, the next stream operation times out.
  stream.expires_at(deadline);
  if (!ec) co_await stream.async_connect(endpoints, asio::redirect_error(asio::use_awaitable, ec));
  if (!ec) co_await http::async_write(stream, req, asio::redirect_error(asio::use_awaitable, ec));
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.body_limit(kMaxBodyBytes);
  if (!ec)
    co_await http::async_read_header(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) {
    AH_ERROR("{}, result is not okay", name);
    co_return std::nullopt;
  }
  // The header read is separate so that the log tells two cases apart: no usable answer at all, or
  // an answer that broke off or grew past the limit while its body was read.
  co_await http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) {
    AH_WARN("Error reading response from Unity");
    co_return std::nullopt;
  }
  // The answer is already complete, so an error from closing is ignored.
  stream.socket().shutdown(tcp::socket::shutdown_both, ec);
  const auto& res = parser.get();
  const auto type = res.find(http::field::content_type);
  // The answer's status code is not examined: an error page from the target is returned as text
  // like any other answer.
  std::string text = decodeBody(res.body(), type == res.end() ? "" : std::string_view(type->value()));
  AH_INFO("{}, the text response is {}", name, text);
  co_return text;
}

// Requests on one connection until the caller closes it, stops keeping it alive or keeps it waiting.
// The headers of the first request are due within the deadline the caller has set.
template <typename Stream>
asio::awaitable<void> serveConnection(Stream& stream, const RelayTarget& target, const RelayServerTimeouts& t,
                                      const LocalRoutes& local) {
  auto& connection = beast::get_lowest_layer(stream);
  beast::flat_buffer buffer;
  for (bool first = true;; first = false) {
    boost::system::error_code ec;
    if (!first) {
      if (buffer.size() == 0) {
        connection.expires_after(t.idle);
        const std::size_t n = co_await stream.async_read_some(buffer.prepare(4096),
                                                              asio::redirect_error(asio::use_awaitable, ec));
        if (ec) co_return;
        buffer.commit(n);
      }
      connection.expires_after(t.headers);
    }
    http::request_parser<http::string_body> parser;
    parser.body_limit(kMaxBodyBytes);
    co_await http::async_read_header(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return;
    connection.expires_after(t.idle);
    co_await http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return;
    // The relay keeps its own time.
    connection.expires_never();
    const auto& req = parser.get();
    std::optional<HttpResponse> own = local ? local(req) : std::nullopt;
    // Not one expression: GCC 12 miscompiles a co_await inside a conditional operator.
    HttpResponse res;
    if (own) {
      res = std::move(*own);
    } else {
      res = co_await handleRelayRequest(req, target);
    }
    res.keep_alive(req.keep_alive());
    connection.expires_after(t.idle);
    co_await http::async_write(stream, res, asio::redirect_error(asio::use_awaitable, ec));
    if (ec || !req.keep_alive()) co_return;
  }
}

asio::awaitable<void> runPlainSession(tcp::socket socket, RelayTarget target, RelayServerTimeouts timeouts,
                                      LocalRoutes local) {
  beast::tcp_stream stream(std::move(socket));
  stream.expires_after(timeouts.headers);
  co_await serveConnection(stream, target, timeouts, local);
  boost::system::error_code ec;
  stream.socket().shutdown(tcp::socket::shutdown_send, ec);
}

asio::awaitable<void> runTlsSession(tcp::socket socket, RelayTarget target, RelayServerTimeouts timeouts,
                                    asio::ssl::context& tls, LocalRoutes local) {
  beast::ssl_stream<beast::tcp_stream> stream(beast::tcp_stream(std::move(socket)), tls);
  boost::system::error_code ec;
  beast::get_lowest_layer(stream).expires_after(timeouts.headers);
  co_await stream.async_handshake(asio::ssl::stream_base::server,
                                  asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return;
  co_await serveConnection(stream, target, timeouts, local);
  // A caller that never answers the close notification does not hold the connection either.
  beast::get_lowest_layer(stream).expires_after(timeouts.headers);
  co_await stream.async_shutdown(asio::redirect_error(asio::use_awaitable, ec));
}

}  // namespace

std::string escapedBytes(std::string_view body) {
  std::string out = "b\"";
  appendEscaped(out, body, EscapeStyle::Bytes);
  out.push_back('"');
  return out;
}

std::string decodeBody(std::string_view body, std::string_view contentType) {
  std::string charset;
  const std::string type = asciiLower(contentType);
  if (const auto at = type.find("charset="); at != std::string::npos) {
    charset = type.substr(at + 8);
    charset = charset.substr(0, charset.find_first_of("; "));
    charset.erase(std::remove(charset.begin(), charset.end(), '"'), charset.end());
  }
  if (charset == "iso-8859-1" || charset == "latin1" || charset == "us-ascii" || charset == "windows-1252") {
    return latin1ToUtf8(body);
  }
  return toValidUtf8(body);
}

// req and target are held by reference across the relay, so the caller must keep both alive until
// the result is ready.
asio::awaitable<HttpResponse> handleRelayRequest(const HttpRequest& req, const RelayTarget& target) {
  const unsigned version = req.version();
  if (req.method() != http::verb::get && req.method() != http::verb::post) {
    co_return textReply(http::status::method_not_allowed, version, "HTTP method not allowed");
  }
  const std::string_view full(req.target().data(), req.target().size());
  // For /a/b?c=1 the mark is at 4, giving the path /a/b and the query c=1. Without a question mark
  // find returns npos and the whole target becomes the path.
  const auto mark = full.find('?');
  const std::string path(full.substr(0, mark));
  auto query = parseQuery(mark == std::string_view::npos ? std::string_view() : full.substr(mark + 1));
  // Only an origin-form path may follow the relay's own address.
  if (!query || path.empty() || path.front() != '/') {
    co_return textReply(http::status::bad_request, version, "Invalid query string");
  }
  // The query sent on is rebuilt from the parsed parameters rather than copied from the caller's
  // text.
  const std::string forwarded = forwardedQuery(*query);
  std::optional<std::string> answer;
  if (req.method() == http::verb::get) {
    AH_INFO("Here is the full path: {}", path);
    AH_INFO("handle_get request seen, parameters are: {}", forwarded);
    answer = co_await get_unity(target, path + forwarded);
  } else {
    // An empty POST body is replaced, so the target receives a non-empty one in each relayed POST.
    std::string body = req.body().empty() ? std::string("filler") : req.body();
    AH_INFO("handle_post request seen, parameters are: {}", forwarded);
    AH_INFO("handle_post, body seen, contains {}", escapedBytes(body));
    answer = co_await post_unity(target, path + forwarded, std::move(body));
  }
  if (!answer) co_return textReply(http::status::internal_server_error, version, kRelayFailure);
  // Any answer that could be read goes out as 200, without a content type.
  HttpResponse res{http::status::ok, version};
  res.set("Access-Control-Allow-Origin", "*");
  res.set("Access-Control-Allow-Credentials", "true");
  res.body() = std::move(*answer);
  res.prepare_payload();
  co_return res;
}

asio::awaitable<std::optional<std::string>> get_unity(const RelayTarget& target, std::string pathAndQuery) {
  AH_INFO("get_unity seen, url: {}{}", target.base(), pathAndQuery);
  co_return co_await relay(target, http::verb::get, std::move(pathAndQuery), std::nullopt, "get_unity");
}

asio::awaitable<std::optional<std::string>> post_unity(const RelayTarget& target, std::string pathAndQuery,
                                                       std::string body) {
  AH_INFO("post_unity seen, posting to url: {}{}", target.base(), pathAndQuery);
  co_return co_await relay(target, http::verb::post, std::move(pathAndQuery), std::move(body), "post_unity");
}

asio::awaitable<void> runHttpServer(tcp::acceptor acceptor, RelayTarget target, asio::ssl::context* tls,
                                    RelayServerTimeouts timeouts, LocalRoutes local) {
  co_await acceptConnections(
      acceptor, kLogModule, "relay", [&target, tls, timeouts, &local](tcp::socket socket) {
        return tls != nullptr ? runTlsSession(std::move(socket), target, timeouts, *tls, local)
                              : runPlainSession(std::move(socket), target, timeouts, local);
      });
}

}  // namespace aerohub
