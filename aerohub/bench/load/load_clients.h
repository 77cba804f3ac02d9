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

  // The commander, when `commandInterval` is set.
  std::chrono::milliseconds commandInterval{0};
  std::atomic<bool> commanderReady{false};
  std::atomic<bool> commanderFailed{false};
  std::atomic<bool> commanderStopped{false};  // its last command answered, or it failed
  std::atomic<bool> commanderClosed{false};
};

struct CommanderFigures {
  std::uint64_t sent = 0;
  std::uint64_t answered = 0;  // "{}" or the "no_data" answer
  std::uint64_t busy = 0;      // answered "busy", which a relay never should be
  std::uint64_t other = 0;     // any other reply
  std::vector<std::uint32_t> latencyUs;
  std::string error;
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

// The client that relays a "command" text every `control.commandInterval`, each once the last one is
// answered, and records how long each answer took.
boost::asio::awaitable<void> runCommander(RunControl& control, CommanderFigures& figures);

// The client that asks for AI data at the set interval and counts the pushes that result.
boost::asio::awaitable<void> runAiRequester(RunControl& control, std::vector<std::uint64_t>& pushesPerObject,
                                            std::string& error);

}  // namespace aerohub::load
