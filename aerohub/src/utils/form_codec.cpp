/*
 * Converts query strings to a map of decoded pairs and back. parseQuery splits on the raw
 * separators before it decodes, and forwardedQuery encodes the pairs again in the map's key order,
 * not the order received.
 */
#include "utils/form_codec.h"

#include "utils/text.h"
#include "utils/utf8.h"

namespace aerohub {
namespace {

bool unreserved(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

}  // namespace

std::string formDecode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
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
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    if (unreserved(ch)) {
      out.push_back(ch);
    } else {
      // Bytes from 0x80 up can be negative as char. A space becomes "%20" here, not "+".
      const auto c = static_cast<unsigned char>(ch);
      out.push_back('%');
      appendHex(out, c, HexCase::Upper);
    }
  }
  return out;
}

std::optional<QueryMap> parseQuery(std::string_view query) {
  QueryMap map;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const auto eq = pair.find('=');
    // Only the first "=" splits: "a=b=c" gives "b=c" for "a".
    std::string key = formDecode(pair.substr(0, eq));
    std::string value = eq == std::string_view::npos ? std::string() : formDecode(pair.substr(eq + 1));
    // Checked after decoding, since escapes such as "%FF" can produce invalid bytes. One bad pair
    // rejects the whole query.
    if (!isValidUtf8(key) || !isValidUtf8(value)) return std::nullopt;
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

}  // namespace aerohub
