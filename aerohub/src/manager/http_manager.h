#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/http.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace aerohub {

// Where relayed requests go: the client application's own local endpoint.
struct RelayTarget {
  std::string host = "localhost";
  std::uint16_t port = 57700;
  std::string base() const { return "http://" + host + ":" + std::to_string(port); }
};

using QueryMap = std::map<std::string, std::string>;

// The query string as decoded pairs; nullopt when it cannot be read as such.
std::optional<QueryMap> parseQuery(std::string_view query);
// "?k=v&k2=v2" from the map, each key and value encoded again, so that what the caller sent as
// data ("&", "=", "#") stays data in the forwarded request. Empty for an empty map.
std::string forwardedQuery(const QueryMap& query);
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

// Serves the relay routes on a listening acceptor, plain or over TLS (`tls` set).
boost::asio::awaitable<void> runHttpServer(boost::asio::ip::tcp::acceptor acceptor, RelayTarget target,
                                           boost::asio::ssl::context* tls);

}  // namespace aerohub
