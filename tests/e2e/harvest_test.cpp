// Airport harvests asked for over the WebSocket, answered by the simulator stand-in, written by the
// bridge: all real processes.
#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <filesystem>

#include "sim_types/airport_output.h"
#include "sim_types/airport_replay.h"
#include "support/harvest_helpers.h"
#include "support/sim_and_bridge.h"

namespace aerohub {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::eventually;
using testing::SimAndBridge;
using testing::WsTestClient;

using testing::pollUntilReady;
using testing::withNumberedGuids;

std::string read(const std::filesystem::path& path) {
  return testing::readFile(path);
}

class HarvestEndToEnd : public ::testing::Test {
 protected:
  [[nodiscard]] std::filesystem::path generated(const SimAndBridge& rig, const std::string& name) const {
    return rig.home().dataDir / "GeneratedAirports" / name;
  }
};

TEST_F(HarvestEndToEnd, LoadFacilitiesDataWritesTheFileTheReplayOfItsRawDumpWrites) {
  SimAndBridge rig("harvest", true, {}, {"editor", "airport"});
  const auto editor = rig.home().root / "Editor" / "StreamingAirports";
  std::filesystem::create_directories(editor / "DebugAirports");
  std::filesystem::create_directories(editor / "GeneratedAirports");
  WsTestClient client;
  ASSERT_TRUE(client.connect(rig.wsPort()));
  client.send("LoadFacilitiesData:KCVR");
  ASSERT_TRUE(pollUntilReady(client));
  client.send("GetFacilitiesData");
  EXPECT_EQ(client.receive().value_or(""), "NO_FACILITY_DATA_READY") << "announced once";

  const std::string harvest = read(generated(rig, "KCVR.json"));
  ASSERT_FALSE(harvest.empty());
  const json file = json::parse(harvest);
  EXPECT_EQ(file["icaoId"], "KCVR");
  EXPECT_FALSE(file["runways"].empty());
  EXPECT_FALSE(file["gates"].empty());
  EXPECT_FALSE(file["rawTaxiPoints"].empty());
  EXPECT_EQ(read(editor / "GeneratedAirports" / "KCVR.json"), harvest) << "the editor copy";
  ASSERT_TRUE(std::filesystem::exists(editor / "DebugAirports" / "KCVR_raw.json"));

  // The replay of the raw dump, in this process, from the bridge's working folder.
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(rig.home().workDir);
  auto replayed = replayAirportDump("KCVR", AirportOutput::inDataFolder(rig.home().dataDir));
  std::filesystem::current_path(cwd);
  ASSERT_TRUE(replayed) << replayed.error();
  const std::string replay = read(generated(rig, "KCVR.json"));
  EXPECT_NE(replay, harvest) << "a fresh build has fresh guids";
  EXPECT_EQ(testing::numberGuids(replay), testing::numberGuids(harvest));
}

// The bridge under test (under Wine, the Windows build's) writes the very text this build's bridge
// writes for the same airport, guids aside.
TEST_F(HarvestEndToEnd, TheGeneratedFileIsTheTextThisBuildsBridgeWrites) {
  const auto harvestWith = [this](const testing::BridgeProgram& program) {
    SimAndBridge rig("same-file", true, {}, {}, program);
    WsTestClient client;
    if (!client.connect(rig.wsPort())) return "no connection; the bridge's log:\n" + rig.home().log();
    client.send("LoadFacilitiesData:KCVR");
    if (!pollUntilReady(client)) return "not ready; the bridge's log:\n" + rig.home().log();
    return testing::numberGuids(read(generated(rig, "KCVR.json")));
  };
  const std::string underTest = harvestWith(testing::bridgeProgram(AEROHUB_EXECUTABLE));
  const std::string reference = harvestWith(testing::BridgeProgram{AEROHUB_EXECUTABLE, {}, std::nullopt});
  ASSERT_GT(reference.size(), 1000U) << reference;
  EXPECT_EQ(underTest, reference);
}

TEST_F(HarvestEndToEnd, TrafficAndUnknownAirportsAreWrittenUnderTheirNames) {
  SimAndBridge rig("traffic", true, {"--synthetic-airport", "SYN1:40"});
  WsTestClient client;
  ASSERT_TRUE(client.connect(rig.wsPort()));
  client.send("LoadTrafficFacilitiesData:KCVR");
  client.send("LoadTrafficFacilitiesData:SYN1");
  EXPECT_TRUE(eventually(
      [&] {
        return std::filesystem::exists(generated(rig, "KCVR.traffic.json")) &&
               std::filesystem::exists(generated(rig, "SYN1.traffic.json"));
      },
      20s));
  EXPECT_TRUE(pollUntilReady(client));
  EXPECT_EQ(json::parse(read(generated(rig, "SYN1.traffic.json"))).is_object(), true);

  client.send("LoadFacilitiesData:QQQQ");
  EXPECT_TRUE(pollUntilReady(client));
  EXPECT_EQ(read(generated(rig, "Unknown.json")), "{}");
  client.send("ping");
  EXPECT_EQ(client.receive().value_or(""), "pong");
}

}  // namespace
}  // namespace aerohub
