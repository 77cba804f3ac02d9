#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "process_figures.h"
#include "support/harvest_helpers.h"
#include "support/sim_and_bridge.h"

namespace aerohub::testing {

using namespace std::chrono_literals;

// Bytes that a server on `port` has sent and its clients have not read yet, as the kernel holds
// them on loopback connections: the server's unsent bytes and the clients' unread ones.
inline long long bytesTowardsClientsOf(std::uint16_t port) {
  std::ifstream in("/proc/net/tcp");
  std::string line;
  std::getline(in, line);  // the heading
  const auto portOf = [](const std::string& address) {
    return std::stoul(address.substr(address.find(':') + 1), nullptr, 16);
  };
  long long total = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues;
    if (!(fields >> slot >> local >> remote >> state >> queues) || state == "0A") continue;
    const auto colon = queues.find(':');
    if (portOf(local) == port) total += std::stoll(queues.substr(0, colon), nullptr, 16);
    if (portOf(remote) == port) total += std::stoll(queues.substr(colon + 1), nullptr, 16);
  }
  return total;
}

// The child of this process whose command line holds `arg` (the rig keeps its children's ids to
// itself).
inline std::optional<int> childWithArgument(const std::string& arg) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string stat = readFile(entry.path() / "stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 1));
    std::string state;
    int parent = 0;
    if (!(fields >> state >> parent) || parent != ::getpid()) continue;
    std::string cmdline = readFile(entry.path() / "cmdline");
    std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
    if ((cmdline + " ").find(" " + arg + " ") != std::string::npos) return std::stoi(name);
  }
  return std::nullopt;
}

// CPU seconds the process spends over `window` while left alone.
inline double cpuSecondsOver(int pid, std::chrono::milliseconds window) {
  const auto before = load::cpuSecondsOf(pid);
  std::this_thread::sleep_for(window);
  const auto after = load::cpuSecondsOf(pid);
  if (!before || !after) return -1;
  return *after - *before;
}

// Sends one text and returns the next text frame ("<nothing>" when none comes in time).
inline std::string roundTrip(WsTestClient& client, const std::string& text,
                             std::chrono::milliseconds timeout = 10s) {
  client.send(text);
  return client.receive(timeout).value_or("<nothing>");
}

// The bridge still answers, on the connection given and on a new one.
inline void expectServing(SimAndBridge& rig, WsTestClient& client) {
  EXPECT_EQ(roundTrip(client, "ping"), "pong");
  WsTestClient fresh;
  ASSERT_TRUE(fresh.connect(rig.wsPort())) << "a new client is refused";
  EXPECT_EQ(roundTrip(fresh, "ping"), "pong");
  const std::string data = roundTrip(fresh, "GetData");
  EXPECT_TRUE(data == "No Data" || data.rfind(R"({"response":"OwnselfData")", 0) == 0) << data;
  EXPECT_FALSE(rig.bridge().wait(0ms).has_value()) << "the bridge ended";
}

// Polls "GetFacilitiesData" for `window`; true when "FacilitiesDataReady" came.
inline bool announcedWithin(WsTestClient& client, std::chrono::milliseconds window) {
  bool ready = false;
  eventually(
      [&] {
        ready = roundTrip(client, "GetFacilitiesData") == "FacilitiesDataReady";
        return ready;
      },
      window);
  return ready;
}

}  // namespace aerohub::testing
