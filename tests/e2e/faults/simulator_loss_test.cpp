// The simulator stand-in killed while it streams a large airport to the bridge.
#include <gtest/gtest.h>
#include <csignal>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

#include "fault_support.h"

namespace aerohub {
namespace {

using namespace std::chrono_literals;
using testing::count;
using testing::eventually;
using testing::roundTrip;
using testing::SimAndBridge;
using testing::WsTestClient;

constexpr const char* kGone = "SimCollector: the simulator connection is gone (0xC000014B)";

// Asks for the synthetic airport and kills the stand-in once the first bytes of its reply are on
// their way, far too early for a reply of this size; returns the bridge's pid.
int killMidHarvest(SimAndBridge& rig, WsTestClient& client) {
  const auto sample = rig.firstSample(client);
  EXPECT_EQ(sample["response"], "OwnselfData");
  const int bridge = rig.bridge().pid();
  const auto simPort =
      static_cast<std::uint16_t>(std::stoul(rig.address().substr(rig.address().find(':') + 1)));
  // The stand-in is the child serving that port.
  const auto simPid = testing::childWithArgument(std::to_string(simPort));
  EXPECT_TRUE(simPid);
  if (!simPid) return bridge;
  const int sim = *simPid;
  EXPECT_EQ(testing::bytesTowardsClientsOf(simPort), 0) << "the link is quiet while the clock stands still";

  // The stand-in is held still while the bridge asks, and the bridge while the stand-in answers;
  // the stand-in then runs in slices of a few milliseconds until the first bytes of the reply are
  // on their way, and is killed there.
  EXPECT_EQ(::kill(sim, SIGSTOP), 0);
  client.send("LoadFacilitiesData:SYNK");
  // The collector asks on its next pass, at most half a second away.
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(::kill(bridge, SIGSTOP), 0);
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  bool started = false;
  while (!started && std::chrono::steady_clock::now() < deadline) {
    ::kill(sim, SIGCONT);
    std::this_thread::sleep_for(2ms);
    ::kill(sim, SIGSTOP);
    std::this_thread::sleep_for(5ms);
    started = testing::bytesTowardsClientsOf(simPort) > 0;
  }
  EXPECT_TRUE(started) << "the reply never started";
  rig.killSimulator();
  EXPECT_EQ(::kill(bridge, SIGCONT), 0);
  // Whatever arrived before the kill is taken, then the collector finds the link gone.
  EXPECT_TRUE(eventually([&] { return rig.home().log().find(kGone) != std::string::npos; }, 10s))
      << rig.home().log();
  return bridge;
}

void expectNoAirport(const SimAndBridge& rig) {
  const auto folder = rig.home().dataDir / "GeneratedAirports";
  EXPECT_FALSE(std::filesystem::exists(folder / "SYNK.json"));
  if (std::filesystem::is_directory(folder)) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      ADD_FAILURE() << "left in the output folder: " << entry.path();
  }
  const std::string log = rig.home().log();
  EXPECT_EQ(log.find("for airport: SYNK"), std::string::npos) << "the kill came after the end of the reply";
  EXPECT_EQ(log.find("Panic error"), std::string::npos);
}

TEST(SimulatorLoss, KilledMidHarvestTheBridgeEndsAtTheNextFrameWithoutAnAirport) {
  SimAndBridge rig("sim-killed", true, {"--synthetic-airport", "SYNK:10000"});
  WsTestClient client;
  ASSERT_TRUE(client.connect(rig.wsPort()));
  killMidHarvest(rig, client);
  EXPECT_FALSE(rig.bridge().wait(200ms)) << "the bridge waits for a client's next frame";
  client.send("GetFacilitiesData");
  EXPECT_EQ(rig.bridge().wait(10s), 0);
  expectNoAirport(rig);
  EXPECT_EQ(count(rig.home().log(), "Connection with sim has been lost"), 1U);
}

TEST(SimulatorLoss, KilledMidHarvestAWaitingBridgeServesOnWithoutItsDataOrAnAirport) {
  SimAndBridge rig("sim-killed-wait", true, {"--synthetic-airport", "SYNK:10000"},
                   {"--wait-for-simulator", "1"});
  WsTestClient client;
  ASSERT_TRUE(client.connect(rig.wsPort()));
  const int bridge = killMidHarvest(rig, client);

  EXPECT_EQ(roundTrip(client, "ping"), "pong");
  EXPECT_EQ(roundTrip(client, "GetData"), "No Data") << "a dead simulator's sample is not served as current";
  EXPECT_FALSE(testing::announcedWithin(client, 2s)) << "a cut reply announced as a finished airport";
  expectNoAirport(rig);

  // Waiting for the next simulator leaves the collector asleep between tries, not spinning.
  const double cpu = testing::cpuSecondsOver(bridge, 2s);
  EXPECT_GE(cpu, 0.0);
  EXPECT_LT(cpu, 0.5) << "CPU seconds over two idle seconds";

  // Requests that need the simulator are refused quietly; everything else goes on.
  client.send("LoadFacilitiesData:KCVR");
  client.send("RequestAIInfoData:0");
  EXPECT_EQ(roundTrip(client, R"({"command":"refresh"})"), "{}") << "the command monitor";
  EXPECT_FALSE(testing::announcedWithin(client, 1s));
  testing::expectServing(rig, client);
  EXPECT_EQ(rig.home().log().find("Panic error"), std::string::npos);
  EXPECT_EQ(count(rig.home().log(), kGone), 1U);
}

}  // namespace
}  // namespace aerohub
