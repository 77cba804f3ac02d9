#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace aerohub::load {

// AI aircraft placed into the simulator through the traffic library, kept alive (the simulator
// removes a client's objects when it disconnects) until this object ends.
class AiTraffic {
 public:
  AiTraffic() = default;
  ~AiTraffic();
  AiTraffic(const AiTraffic&) = delete;
  AiTraffic& operator=(const AiTraffic&) = delete;

  // Connects to `simAddress` and creates `count` aircraft; the error text when that fails.
  std::string start(const std::string& simAddress, int count);
  [[nodiscard]] const std::vector<std::uint32_t>& objectIds() const { return objectIds_; }

 private:
  void pump();

  std::vector<std::uint32_t> objectIds_;
  std::atomic<bool> stop_{false};
  std::thread pump_;
  bool open_ = false;
};

}  // namespace aerohub::load
