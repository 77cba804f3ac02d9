#include "ai_traffic.h"

#include <skyherd.h>
#include <cstdlib>

#include <chrono>

namespace aerohub::load {
namespace {
constexpr const char* kTitle = "Corvane Jet 320";
constexpr auto kCreationWait = std::chrono::seconds(15);
constexpr auto kPumpPause = std::chrono::milliseconds(50);
}  // namespace

AiTraffic::~AiTraffic() {
  stop_ = true;
  if (pump_.joinable()) pump_.join();
  if (open_) closeSimConnect();
}

std::string AiTraffic::start(const std::string& simAddress, int count) {
  // The library finds the simulator through this variable when it opens.
  ::setenv("SIMCONNECT_HOST", simAddress.c_str(), 1);
  if (openSimConnect() != SKYHERD_OK)
    return "the traffic library could not reach the simulator at " + simAddress;
  open_ = true;
  for (int i = 1; i <= count; ++i) {
    const std::string tail = "N" + std::to_string(100 + i) + "LD";
    // Spread along a line south of the stand-in's airport, airborne so nothing parks them.
    if (injectAircraft(i, kTitle, tail.c_str(), 3000.0 + 100.0 * i, 42.55 - 0.01 * i, -88.43, 90.0, 0.0, 0.0,
                       180, 0) != SKYHERD_OK) {
      return "aircraft " + std::to_string(i) + " could not be requested";
    }
  }
  objectIds_.assign(static_cast<std::size_t>(count), 0);
  const auto deadline = std::chrono::steady_clock::now() + kCreationWait;
  int made = 0;
  while (made < count && std::chrono::steady_clock::now() < deadline) {
    if (getNextDispatch() == SKYHERD_NO_MESSAGE) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (int i = 1; i <= count; ++i) {
      auto& id = objectIds_[static_cast<std::size_t>(i - 1)];
      if (id != 0) continue;
      const std::int32_t object = getRegisteredObjectId(i);
      if (object > 0) {
        id = static_cast<std::uint32_t>(object);
        ++made;
      }
    }
  }
  if (made < count) {
    return std::to_string(count - made) + " of " + std::to_string(count) + " AI aircraft were not created";
  }
  pump_ = std::thread([this] { pump(); });
  return {};
}

// Whatever the simulator sends the library is taken, so it never piles up on the connection.
void AiTraffic::pump() {
  while (!stop_) {
    if (getNextDispatch() == SKYHERD_NO_MESSAGE) std::this_thread::sleep_for(kPumpPause);
  }
}

}  // namespace aerohub::load
