// The simulator stand-in killed while it streams a large airport to the bridge.
#include <gtest/gtest.h>
#include <signal.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

#include "fault_support.h"

namespace aerohub {
namespace {

using namespace std::chrono_literals;
using testing::eventually;
using testing::roundTrip;
using testing::SimAndBridge;
using testing::WsTestClient;

TEST(SimulatorLoss, KilledMidHarvestTheBridgeServesOnIdlesAndPresentsNoAirport) {
  SimAndBridge rig("sim-killed", true, {"--synthetic-airport", "SYNK:10000"});
  WsTestClient client;
  ASSERT_TRUE(client.connect(rig.wsPort()));
  const auto sample = rig.firstSample(client);
  ASSERT_EQ(sample["response"], "OwnselfData");
  const int bridge = rig.bridge().pid();

  const auto simPort =
      static_cast<std::uint16_t>(std::stoul(rig.address().substr(rig.address().find(':') + 1)));
  // The stand-in is the child serving that port.
  const auto simPid = testing::childWithArgument(std::to_string(simPort));
  ASSERT_TRUE(simPid);
  const int sim = *simPid;
  ASSERT_EQ(testing::bytesTowardsClientsOf(simPort), 0) << "the link is quiet while the clock stands still";

  // The stand-in is held still while the bridge asks, and the bridge while the stand-in answers;
  // the stand-in then runs in slices of a few milliseconds until the first bytes of the reply are
  // on their way, far too short for a reply of this size, and is killed there.
  ASSERT_EQ(::kill(sim, SIGSTOP), 0);
  client.send("LoadFacilitiesData:SYNK");
  // The collector asks on its next pass, at most half a second away.
  std::this_thread::sleep_for(1500ms);
  ASSERT_EQ(::kill(bridge, SIGSTOP), 0);
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  bool started = false;
  while (!started && std::chrono::steady_clock::now() < deadline) {
    ::kill(sim, SIGCONT);
    std::this_thread::sleep_for(2ms);
    ::kill(sim, SIGSTOP);
    std::this_thread::sleep_for(5ms);
    started = testing::bytesTowardsClientsOf(simPort) > 0;
  }
  ASSERT_TRUE(started) << "the reply never started";
  rig.killSimulator();
  ASSERT_EQ(::kill(bridge, SIGCONT), 0);

  // Whatever arrived before the kill is taken, then the collector finds the link gone.
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(roundTrip(client, "ping"), "pong");
  const std::string data = roundTrip(client, "GetData");
  EXPECT_EQ(nlohmann::json::parse(data, nullptr, false).value("response", ""), "OwnselfData") << data;
  EXPECT_FALSE(testing::announcedWithin(client, 2s)) << "a cut reply announced as a finished airport";

  const auto folder = rig.home().dataDir / "GeneratedAirports";
  EXPECT_FALSE(std::filesystem::exists(folder / "SYNK.json"));
  if (std::filesystem::is_directory(folder)) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      ADD_FAILURE() << "left in the output folder: " << entry.path();
  }
  const std::string log = rig.home().log();
  ASSERT_EQ(log.find("for airport: SYNK"), std::string::npos) << "the kill came after the end of the reply";

  // A lost link leaves the collector asleep between passes, not spinning.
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
}

}  // namespace
}  // namespace aerohub
