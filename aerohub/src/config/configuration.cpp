/*
 * Turns JSON text into a Configuration or into a message saying what is wrong with it.
 * loadConfiguration reads the file and passes its text to parseConfiguration, which watches for
 * repeated keys during the parse and then accepts either an object with named fields or a
 * two-element array. Both forms go through the same field readers, and the first error ends the
 * work, so a partly filled configuration is never returned.
 */
#include "config/configuration.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

namespace aerohub {
namespace {

using nlohmann::json;

// The limit is inclusive: for 65535, the value 65535 passes and 65536 does not. A number written
// as 80.0 is refused as well, since the parser stores it as floating point.
std::optional<std::uint64_t> asUnsigned(const json& v, std::uint64_t max) {
  if (!v.is_number_unsigned()) return std::nullopt;  // rejects fractions, signs and non-numbers
  const auto n = v.get<std::uint64_t>();
  if (n > max) return std::nullopt;
  return n;
}

Result<std::uint16_t, std::string> readPort(const json& v) {
  if (auto n = asUnsigned(v, 65535)) return static_cast<std::uint16_t>(*n);
  return std::string("invalid value: ") + v.dump() + ", expected u16 for field `sim_port`";
}

// All five entries must be valid; one bad entry rejects the whole array.
Result<std::array<std::uint32_t, 5>, std::string> readBindings(const json& v) {
  if (!v.is_array()) return std::string("invalid type: ") + v.type_name() + ", expected an array of length 5";
  if (v.size() != 5) {
    return "invalid length " + std::to_string(v.size()) + ", expected an array of length 5";
  }
  std::array<std::uint32_t, 5> keys{};
  for (std::size_t i = 0; i < 5; ++i) {
    auto n = asUnsigned(v[i], 4294967295U);
    if (!n) return std::string("invalid value: ") + v[i].dump() + ", expected u32 in `key_bindings`";
    keys[i] = static_cast<std::uint32_t>(*n);
  }
  return keys;
}

}  // namespace

Result<Configuration, std::string> parseConfiguration(std::string_view text) {
  // The reader takes the last of two equal keys silently; a duplicate must be an error instead.
  std::optional<std::string> duplicate;
  // One set of keys for each object still open, innermost last, so equal keys in different objects
  // do not clash.
  std::vector<std::set<std::string>> seen;
  auto watch = [&](int /*depth*/, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
        seen.emplace_back();
        break;
      case json::parse_event_t::object_end:
        seen.pop_back();
        break;
      case json::parse_event_t::key:
        // The insert comes first so that keys are recorded at every depth, but a repeat counts
        // only while a single object is open.
        if (!seen.back().insert(parsed.get<std::string>()).second && seen.size() == 1 && !duplicate) {
          duplicate = parsed.get<std::string>();
        }
        break;
      default:
        break;
    }
    // Returning false would drop the value from the document.
    return true;
  };
  json doc;
  try {
    doc = json::parse(text.begin(), text.end(), watch);
  } catch (const json::parse_error& e) {
    return std::string(e.what());
  }
  if (duplicate && (*duplicate == "sim_port" || *duplicate == "key_bindings")) {
    return "duplicate field `" + *duplicate + "`";
  }

  Configuration config;
  if (doc.is_object()) {
    // Checked before indexing, because operator[] on a missing key would add a null and yield a
    // misleading type error.
    if (!doc.contains("sim_port")) return std::string("missing field `sim_port`");
    if (!doc.contains("key_bindings")) return std::string("missing field `key_bindings`");
    auto port = readPort(doc["sim_port"]);
    if (!port) return port.error();
    auto keys = readBindings(doc["key_bindings"]);
    if (!keys) return keys.error();
    config.sim_port = port.value();
    config.key_bindings = keys.value();
    return config;
  }
  // The fields may also come by position, port first: [500, [1, 2, 3, 4, 5]] gives port 500 and
  // those five keys.
  if (doc.is_array()) {
    if (doc.size() < 2) {
      return "invalid length " + std::to_string(doc.size()) +
             ", expected struct Configuration with 2 elements";
    }
    if (doc.size() > 2) {
      return "invalid length " + std::to_string(doc.size()) + ", expected fewer elements in array";
    }
    auto port = readPort(doc[0]);
    if (!port) return port.error();
    auto keys = readBindings(doc[1]);
    if (!keys) return keys.error();
    config.sim_port = port.value();
    config.key_bindings = keys.value();
    return config;
  }
  return std::string("invalid type: ") + doc.type_name() + ", expected struct Configuration";
}

// An empty file is not a read error; its empty text comes back as a parse error.
Result<Configuration, std::string> loadConfiguration(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read " + path.string();
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return "cannot read " + path.string();
  return parseConfiguration(text.str());
}

}  // namespace aerohub
