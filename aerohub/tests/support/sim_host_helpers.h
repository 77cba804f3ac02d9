#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "simconnect_api.h"
#include "simhost/sim_host.h"

namespace aerohub::testing {

// Calls `step` until `done` holds or the time is up; false when it never held. The short pause only
// keeps the loop from spinning while the host's answers are on their way.
template <typename Step, typename Done>
bool pumpUntil(Step&& step, Done&& done, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (!step()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

inline simhost::HostOptions manualHost() {
  simhost::HostOptions options;
  options.manualClock = true;
  return options;
}

// Points the SimConnect client of this process at `address` for the next opens.
inline void useHost(const std::string& address) {
  ::setenv("SIMCONNECT_HOST", address.c_str(), 1);
}

// An address nothing listens on.
inline std::string deadAddress() {
  std::string address;
  {
    simhost::SimHost host(manualHost());
    address = host.address();
  }
  return address;
}

// A second client of the simulator, the way the client application's traffic library places AI
// aircraft. The aircraft live as long as this connection.
class TrafficClient {
 public:
  explicit TrafficClient(const std::string& address) {
    useHost(address);
    EXPECT_EQ(SimConnect_Open(&handle_, "traffic", nullptr, 0, nullptr, 0), S_OK);
  }
  ~TrafficClient() {
    if (handle_ != nullptr) SimConnect_Close(handle_);
  }
  TrafficClient(const TrafficClient&) = delete;
  TrafficClient& operator=(const TrafficClient&) = delete;

  // The new object's id, or nothing when the simulator did not place it in time.
  std::optional<std::uint32_t> createAircraft(double latitude, double longitude, double altitudeFeet,
                                              double heading) {
    SIMCONNECT_DATA_INITPOSITION position{latitude, longitude, altitudeFeet, 0.0, 0.0, heading, 0, 0};
    const DWORD requestId = ++nextRequest_;
    if (SimConnect_AICreateNonATCAircraft(handle_, "Corvane Jet 320", "N1CV", position, requestId) != S_OK) {
      return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      SIMCONNECT_RECV* message = nullptr;
      DWORD size = 0;
      if (SimConnect_GetNextDispatch(handle_, &message, &size) != S_OK) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      if (message->dwID == SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID) {
        const auto* assigned = static_cast<SIMCONNECT_RECV_ASSIGNED_OBJECT_ID*>(message);
        if (assigned->dwRequestID == requestId) return assigned->dwObjectID;
      }
    }
    return std::nullopt;
  }

 private:
  HANDLE handle_ = nullptr;
  DWORD nextRequest_ = 0;
};

}  // namespace aerohub::testing
