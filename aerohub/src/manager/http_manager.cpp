#include "manager/http_manager.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>

#include <algorithm>
#include <cctype>

#include "config/logger.h"

namespace aerohub {
namespace {
constexpr const char* kLogModule = "aerohub::manager::http_manager";
constexpr auto kAcceptRetryPause = std::chrono::milliseconds(100);

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr std::size_t kMaxBodyBytes = 64 << 20;
constexpr std::string_view kRelayFailure =
    "Unhandled rejection: UnityHttpError { code: 503, message: \"Endpoint not available\" }";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// application/x-www-form-urlencoded: "+" is a space, "%XX" a byte; a stray "%" stays as it is.
std::string formDecode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out.push_back(' ');
    } else if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

std::string formEncode(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    }
  }
  return out;
}

bool validUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    std::uint32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 0x2) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    const bool overlong = (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

void appendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// UTF-8 with every malformed sequence replaced by U+FFFD.
std::string lossyUtf8(std::string_view s) {
  if (validUtf8(s)) return std::string(s);
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t len = 1;
    for (std::size_t n = std::min<std::size_t>(4, s.size() - i); n >= 1; --n) {
      if (validUtf8(s.substr(i, n))) {
        len = n;
        break;
      }
      if (n == 1) len = 0;
    }
    if (len == 0) {
      appendUtf8(out, 0xFFFD);
      ++i;
    } else {
      out.append(s.substr(i, len));
      i += len;
    }
  }
  return out;
}

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

HttpResponse textReply(http::status status, unsigned version, std::string_view body) {
  HttpResponse res{status, version};
  res.set(http::field::content_type, "text/plain; charset=utf-8");
  res.body() = std::string(body);
  res.prepare_payload();
  return res;
}

// One request to the client application on a fresh connection; nothing when it fails.
asio::awaitable<std::optional<std::string>> relay(const RelayTarget& target, http::verb method,
                                                  std::string pathAndQuery, std::optional<std::string> body,
                                                  const char* name) {
  const auto executor = co_await asio::this_coro::executor;
  boost::system::error_code ec;
  tcp::resolver resolver(executor);
  beast::tcp_stream stream(executor);
  http::request<http::string_body> req{method, pathAndQuery, 11};
  req.set(http::field::host, target.host + ":" + std::to_string(target.port));
  if (body) req.set(http::field::content_type, "text/plain; charset=utf-8");
  req.set("Access-Control-Allow-Origin", "*");
  req.set("Access-Control-Allow-Credentials", "true");
  if (body) req.body() = std::move(*body);
  req.prepare_payload();

  const auto endpoints = co_await resolver.async_resolve(target.host, std::to_string(target.port),
                                                         asio::redirect_error(asio::use_awaitable, ec));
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
  co_await http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) {
    AH_WARN("Error reading response from Unity");
    co_return std::nullopt;
  }
  stream.socket().shutdown(tcp::socket::shutdown_both, ec);
  const auto& res = parser.get();
  const auto type = res.find(http::field::content_type);
  std::string text = decodeBody(res.body(), type == res.end() ? "" : std::string_view(type->value()));
  AH_INFO("{}, the text response is {}", name, text);
  co_return text;
}

template <typename Stream>
asio::awaitable<void> serveConnection(Stream& stream, const RelayTarget& target) {
  beast::flat_buffer buffer;
  for (;;) {
    boost::system::error_code ec;
    http::request_parser<http::string_body> parser;
    parser.body_limit(kMaxBodyBytes);
    co_await http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return;
    const auto& req = parser.get();
    HttpResponse res = co_await handleRelayRequest(req, target);
    res.keep_alive(req.keep_alive());
    co_await http::async_write(stream, res, asio::redirect_error(asio::use_awaitable, ec));
    if (ec || !req.keep_alive()) co_return;
  }
}

asio::awaitable<void> runPlainSession(tcp::socket socket, RelayTarget target) {
  beast::tcp_stream stream(std::move(socket));
  co_await serveConnection(stream, target);
  boost::system::error_code ec;
  stream.socket().shutdown(tcp::socket::shutdown_send, ec);
}

asio::awaitable<void> runTlsSession(tcp::socket socket, RelayTarget target, asio::ssl::context& tls) {
  beast::ssl_stream<beast::tcp_stream> stream(beast::tcp_stream(std::move(socket)), tls);
  boost::system::error_code ec;
  beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(30));
  co_await stream.async_handshake(asio::ssl::stream_base::server,
                                  asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return;
  beast::get_lowest_layer(stream).expires_never();
  co_await serveConnection(stream, target);
  co_await stream.async_shutdown(asio::redirect_error(asio::use_awaitable, ec));
}

}  // namespace

std::optional<QueryMap> parseQuery(std::string_view query) {
  QueryMap map;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const auto eq = pair.find('=');
    std::string key = formDecode(pair.substr(0, eq));
    std::string value = eq == std::string_view::npos ? std::string() : formDecode(pair.substr(eq + 1));
    if (!validUtf8(key) || !validUtf8(value)) return std::nullopt;
    map.insert_or_assign(std::move(key), std::move(value));
  }
  return map;
}

std::string forwardedQuery(const QueryMap& query) {
  std::string out;
  for (const auto& [key, value] : query) {
    out += out.empty() ? '?' : '&';
    out += formEncode(key);
    out += '=';
    out += formEncode(value);
  }
  return out;
}

std::string escapedBytes(std::string_view body) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "b\"";
  for (char ch : body) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          out.push_back(ch);
        } else {
          out += "\\x";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 0xF]);
        }
    }
  }
  out.push_back('"');
  return out;
}

std::string decodeBody(std::string_view body, std::string_view contentType) {
  std::string charset;
  const std::string type = lower(contentType);
  if (const auto at = type.find("charset="); at != std::string::npos) {
    charset = type.substr(at + 8);
    charset = charset.substr(0, charset.find_first_of("; "));
    charset.erase(std::remove(charset.begin(), charset.end(), '"'), charset.end());
  }
  if (charset == "iso-8859-1" || charset == "latin1" || charset == "us-ascii" || charset == "windows-1252") {
    std::string out;
    for (char c : body) appendUtf8(out, static_cast<unsigned char>(c));
    return out;
  }
  return lossyUtf8(body);
}

asio::awaitable<HttpResponse> handleRelayRequest(const HttpRequest& req, const RelayTarget& target) {
  const unsigned version = req.version();
  if (req.method() != http::verb::get && req.method() != http::verb::post) {
    co_return textReply(http::status::method_not_allowed, version, "HTTP method not allowed");
  }
  const std::string_view full(req.target().data(), req.target().size());
  const auto mark = full.find('?');
  const std::string path(full.substr(0, mark));
  auto query = parseQuery(mark == std::string_view::npos ? std::string_view() : full.substr(mark + 1));
  // Only an origin-form path may follow the relay's own address.
  if (!query || path.empty() || path.front() != '/') {
    co_return textReply(http::status::bad_request, version, "Invalid query string");
  }
  const std::string forwarded = forwardedQuery(*query);
  std::optional<std::string> answer;
  if (req.method() == http::verb::get) {
    AH_INFO("Here is the full path: {}", path);
    AH_INFO("handle_get request seen, parameters are: {}", forwarded);
    answer = co_await get_unity(target, path + forwarded);
  } else {
    std::string body = req.body().empty() ? std::string("filler") : req.body();
    AH_INFO("handle_post request seen, parameters are: {}", forwarded);
    AH_INFO("handle_post, body seen, contains {}", escapedBytes(body));
    answer = co_await post_unity(target, path + forwarded, std::move(body));
  }
  if (!answer) co_return textReply(http::status::internal_server_error, version, kRelayFailure);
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

asio::awaitable<void> runHttpServer(tcp::acceptor acceptor, RelayTarget target, asio::ssl::context* tls) {
  for (;;) {
    boost::system::error_code ec;
    tcp::socket socket(asio::make_strand(acceptor.get_executor()));
    co_await acceptor.async_accept(socket, asio::redirect_error(asio::use_awaitable, ec));
    if (ec == asio::error::operation_aborted) co_return;
    if (ec) {
      // Out of descriptors the next accept fails at once too: wait for connections to end instead of
      // spinning.
      asio::steady_timer pause(acceptor.get_executor(), kAcceptRetryPause);
      co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
      continue;
    }
    auto executor = socket.get_executor();
    if (tls != nullptr) {
      asio::co_spawn(executor, runTlsSession(std::move(socket), target, *tls), asio::detached);
    } else {
      asio::co_spawn(executor, runPlainSession(std::move(socket), target), asio::detached);
    }
  }
}

}  // namespace aerohub
