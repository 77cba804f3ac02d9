#pragma once

#include <boost/asio/awaitable.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace aerohub::load {

using Clock = std::chrono::steady_clock;

// Phases the main thread walks the clients through; the clients report back through the counters.
struct RunControl {
  std::uint16_t port = 0;
  double rate = 0;  // GetData per client and second, 0 for a closed loop
  int clients = 0;  // pollers, the AI requester not counted
  std::atomic<int> registered{0};
  std::atomic<int> connectFailures{0};
  std::atomic<int> dropped{0};  // pollers whose connection failed after registering
  std::atomic<bool> go{false};
  std::atomic<bool> stopSending{false};
  std::atomic<int> loopsDone{0};
  std::atomic<bool> drain{false};
  std::atomic<int> drained{0};
  std::atomic<bool> closeNow{false};
  std::atomic<int> closed{0};
  std::atomic<bool> abandon{false};  // a phase timed out: every client stops where it is

  // The AI requester.
  std::vector<std::uint32_t> aiObjects;
  std::chrono::milliseconds aiInterval{250};
  std::atomic<bool> requesterReady{false};
  std::atomic<bool> requesterFailed{false};
  std::atomic<std::uint64_t> aiRequestsSent{0};
  std::atomic<std::uint64_t> aiPushesSeen{0};
  std::atomic<bool> requesterClosed{false};
};

struct ClientFigures {
  std::uint64_t sent = 0;          // "GetData" requests sent
  std::uint64_t replies = 0;       // their replies
  std::uint64_t wrongReplies = 0;  // replies that are neither "No Data" nor an own-aircraft message
  std::uint64_t pushes = 0;        // "AiCraftData" messages received
  std::uint64_t strayPushes = 0;   // pushes for an object nobody asked about
  std::vector<std::uint32_t> latencyUs;
  bool registered = false;
  bool dropped = false;
  std::string error;
};

// One client polling "GetData" through every phase of `control`.
boost::asio::awaitable<void> runPoller(int index, RunControl& control, ClientFigures& figures);

// The client that asks for AI data at the set interval and counts the pushes that result.
boost::asio::awaitable<void> runAiRequester(RunControl& control, std::vector<std::uint64_t>& pushesPerObject,
                                            std::string& error);

}  // namespace aerohub::load
