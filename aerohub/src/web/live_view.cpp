/*
 * Answers GET requests under the live view's path from assets built into the program, and returns
 * nothing for other requests so that the caller can handle them. The name after the path is
 * compared with the asset table and never opened as a file. The matching body is copied, given the
 * WebSocket port, and sent with headers that limit what the page may contact.
 */
#include "web/live_view.h"

#include <string>

#include "web/live_view_assets.h"

namespace aerohub::web {
namespace {

namespace http = boost::beast::http;

constexpr std::string_view kPortMarker = "@WEBSOCKET_PORT@";

std::string_view contentType(std::string_view name) {
  if (name.ends_with(".html")) return "text/html; charset=utf-8";
  if (name.ends_with(".css")) return "text/css; charset=utf-8";
  if (name.ends_with(".js")) return "text/javascript; charset=utf-8";
  return "application/octet-stream";
}

HttpResponse answer(http::status status, unsigned version, std::string_view type, std::string body) {
  HttpResponse res{status, version};
  res.set(http::field::content_type, type);
  res.set(http::field::cache_control, "no-cache");
  res.set("X-Content-Type-Options", "nosniff");
  res.body() = std::move(body);
  // Sets Content-Length from the body, so it has to come after the body is assigned.
  res.prepare_payload();
  return res;
}

}  // namespace

std::optional<HttpResponse> serveLiveView(const HttpRequest& req, std::uint16_t webSocketPort) {
  if (req.method() != http::verb::get) return std::nullopt;
  const std::string_view target(req.target().data(), req.target().size());
  const std::string_view path = target.substr(0, target.find('?'));
  // The path without its final slash also serves the page, while "/aerohub-viewer" matches neither
  // form and is left to the caller.
  const std::string_view bare = kLiveViewPath.substr(0, kLiveViewPath.size() - 1);
  if (path != bare && !path.starts_with(kLiveViewPath)) return std::nullopt;

  // The bare path has 13 characters and the prefix 14, so an unguarded substr(14) would throw.
  std::string_view name = path.size() > kLiveViewPath.size() ? path.substr(kLiveViewPath.size()) : "";
  if (name.empty()) name = "index.html";
  for (const Asset& asset : liveViewAssets()) {
    if (asset.name != name) continue;
    std::string body(asset.body);
    const std::string port = std::to_string(webSocketPort);
    // Only the first marker is replaced; an asset without one is served unchanged.
    if (const auto at = body.find(kPortMarker); at != std::string::npos)
      body.replace(at, kPortMarker.size(), port);
    HttpResponse res = answer(http::status::ok, req.version(), contentType(name), std::move(body));
    // The page reaches nothing but its own files and the bridge's WebSocket, and no other site may
    // frame it.
    res.set("Content-Security-Policy", "default-src 'self'; connect-src ws://127.0.0.1:" + port +
                                           "; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
    return res;
  }
  return answer(http::status::not_found, req.version(), "text/plain; charset=utf-8", "Not Found");
}

}  // namespace aerohub::web
