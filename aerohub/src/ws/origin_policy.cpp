/*
 * Decides from the Host and Origin headers whether a WebSocket upgrade may go ahead. A Host that
 * is present must name this machine, and an http or https Origin must pass the same loopback test,
 * so both headers share one parser.
 */
#include "ws/origin_policy.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "utils/text.h"

namespace aerohub {
namespace {

bool isPort(std::string_view s) {
  // Taking unsigned char keeps isdigit defined for bytes above 127.
  return !s.empty() && s.size() <= 5 &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

bool isLoopbackAuthority(std::string_view authority) {
  const std::string a = asciiLower(authority);
  std::string_view host = a;
  std::string_view rest;
  // An IPv6 address contains colons itself, so it is split at the bracket: "[::1]:8080" gives
  // "[::1]" and ":8080".
  if (!host.empty() && host.front() == '[') {
    const auto close = host.find(']');
    if (close == std::string_view::npos) return false;
    rest = host.substr(close + 1);
    host = host.substr(0, close + 1);
  } else if (const auto colon = host.find(':'); colon != std::string_view::npos) {
    rest = host.substr(colon);
    host = host.substr(0, colon);
  }
  // The rest keeps its colon, so "localhost:" fails for its empty port and "[::1]x" for its
  // missing colon.
  if (!rest.empty() && !(rest.front() == ':' && isPort(rest.substr(1)))) return false;
  return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

bool upgradeAllowed(std::optional<std::string_view> origin, std::optional<std::string_view> host) {
  if (host && !isLoopbackAuthority(*host)) return false;
  if (!origin) return true;
  const std::string o = asciiLower(*origin);
  if (o == "null") return true;
  const auto sep = o.find("://");
  if (sep == std::string::npos) return false;
  const std::string_view scheme = std::string_view(o).substr(0, sep);
  std::string_view authority = std::string_view(o).substr(sep + 3);
  if (scheme == "file") return true;
  if (scheme != "http" && scheme != "https") return false;
  // An origin is scheme://host[:port]; a trailing slash is tolerated, anything more is not an origin.
  if (!authority.empty() && authority.back() == '/') authority.remove_suffix(1);
  if (authority.find_first_of("/?#@") != std::string_view::npos) return false;
  return isLoopbackAuthority(authority);
}

}  // namespace aerohub
