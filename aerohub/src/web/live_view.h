#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "manager/http_manager.h"

namespace aerohub::web {

// The live view's own path on the plain HTTP server; everything else there stays the relay's.
inline constexpr std::string_view kLiveViewPath = "/aerohub-view/";

// The answer to a GET for the live view's page or one of its files (404 for any other name under its
// path), or nothing when the request is not the live view's: the relay takes it.
std::optional<HttpResponse> serveLiveView(const HttpRequest& req, std::uint16_t webSocketPort);

}  // namespace aerohub::web
