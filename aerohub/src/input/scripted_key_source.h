#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "input/key_state_source.h"

namespace aerohub {

// A key-state source a test drives by hand; it remembers every query in order.
class ScriptedKeySource final : public KeyStateSource {
 public:
  void press(std::uint32_t virtualKey) { down_.insert(virtualKey); }
  void release(std::uint32_t virtualKey) { down_.erase(virtualKey); }

  bool isKeyDown(std::uint32_t virtualKey) override {
    queries_.push_back(virtualKey);
    return down_.contains(virtualKey);
  }

  // The codes asked about since the last call, in order.
  std::vector<std::uint32_t> takeQueries() { return std::exchange(queries_, {}); }

 private:
  std::set<std::uint32_t> down_;
  std::vector<std::uint32_t> queries_;
};

}  // namespace aerohub
