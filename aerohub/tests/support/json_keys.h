#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace aerohub::testing {

// Keys of a JSON object in the order they were written.
inline std::vector<std::string> keysOf(const nlohmann::ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

inline nlohmann::ordered_json parseOrdered(const std::string& text) {
  return nlohmann::ordered_json::parse(text);
}

using Keys = std::vector<std::string>;

}  // namespace aerohub::testing
