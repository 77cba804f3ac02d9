#pragma once

#include <optional>
#include <string_view>

namespace aerohub {

// Whether a WebSocket upgrade may proceed. Only the local machine may drive the bridge: an Origin
// naming a page on another site, or a Host that is not the loopback (DNS rebinding), is refused.
// Requests without an Origin (programs, not pages) pass.
bool upgradeAllowed(std::optional<std::string_view> origin, std::optional<std::string_view> host);

// True for "localhost", "127.0.0.1" and "[::1]", each optionally followed by ":port".
bool isLoopbackAuthority(std::string_view authority);

}  // namespace aerohub
