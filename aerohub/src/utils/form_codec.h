#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

// The application/x-www-form-urlencoded form of query strings, as the relay reads and forwards them.
namespace aerohub {

using QueryMap = std::map<std::string, std::string>;

// "+" is a space and "%XX" a byte; a "%" without two hexadecimal digits stays as it is.
std::string formDecode(std::string_view text);
// Every byte but letters, digits and "-_.~" as "%XX".
std::string formEncode(std::string_view text);

// The query string as decoded pairs (a key given twice keeps its last value); nothing when a key or
// value is not UTF-8 text.
std::optional<QueryMap> parseQuery(std::string_view query);
// "?k=v&k2=v2" from the map, each key and value encoded again, so that what the caller sent as
// data ("&", "=", "#") stays data in the forwarded request. Empty for an empty map.
std::string forwardedQuery(const QueryMap& query);

}  // namespace aerohub
