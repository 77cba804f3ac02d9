#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace aerohub {

// Where relayed requests go: the client application's own local endpoint.
struct RelayTarget {
  std::string host = "localhost";
  std::uint16_t port = 57700;
  // How long one relayed request may take, from resolving the host to the answer's last byte.
  std::chrono::milliseconds timeout = std::chrono::seconds(10);
  [[nodiscard]] std::string base() const { return "http://" + host + ":" + std::to_string(port); }
};

// How long the relay servers wait for their callers before closing the connection.
struct RelayServerTimeouts {
  // A keep-alive connection between requests; also bounds reading a body and writing an answer.
  std::chrono::milliseconds idle = std::chrono::seconds(30);
  // From the connection (or the first byte of a later request) to the end of the request's headers;
  // the TLS handshake counts towards the first request.
  std::chrono::milliseconds headers = std::chrono::seconds(10);
};
// The body as an escaped byte string for the log: b"text\n\xff".
std::string escapedBytes(std::string_view body);
// An answer body as UTF-8 text, decoded by the charset its content type declares.
std::string decodeBody(std::string_view body, std::string_view contentType);

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;

// The relay routes: GET and POST go to the client application, anything else is 405.
boost::asio::awaitable<HttpResponse> handleRelayRequest(const HttpRequest& req, const RelayTarget& target);

// The relay answer's text, or nothing when the request failed or its answer could not be read.
boost::asio::awaitable<std::optional<std::string>> get_unity(const RelayTarget& target,
                                                             std::string pathAndQuery);
boost::asio::awaitable<std::optional<std::string>> post_unity(const RelayTarget& target,
                                                              std::string pathAndQuery, std::string body);

// Requests a server answers itself instead of relaying them; nothing for every other request.
using LocalRoutes = std::function<std::optional<HttpResponse>(const HttpRequest&)>;

// Serves the relay routes on a listening acceptor, plain or over TLS (`tls` set), after `local`.
boost::asio::awaitable<void> runHttpServer(boost::asio::ip::tcp::acceptor acceptor, RelayTarget target,
                                           boost::asio::ssl::context* tls, RelayServerTimeouts timeouts = {},
                                           LocalRoutes local = {});

}  // namespace aerohub
