// Generated airport files that cannot be written: harvests and replays say so in the log, are not
// announced as done, and the bridge serves on and writes again once the folder is usable.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>

#include "fault_support.h"

namespace aerohub {
namespace {

using namespace std::chrono_literals;
using testing::eventually;
using testing::roundTrip;
using testing::SimAndBridge;
using testing::WsTestClient;
namespace fs = std::filesystem;

constexpr const char* kCannotCreate = "Unable to create required directory for generated airports: reason: ";

struct Blocker {
  const char* name;
  bool stopsRoot;  // permission bits do not stop a process running as root
  std::function<void(const fs::path& dataDir)> block;
  std::function<void(const fs::path& dataDir)> unblock;
};

const Blocker kBlockers[] = {
    {"ReadOnlyPerUserFolder", false,
     [](const fs::path& d) { fs::permissions(d, fs::perms::owner_write, fs::perm_options::remove); },
     [](const fs::path& d) { fs::permissions(d, fs::perms::owner_write, fs::perm_options::add); }},
    {"FileWhereTheOutputFolderMustBe", true,
     [](const fs::path& d) { std::ofstream(d / "GeneratedAirports") << "not a folder"; },
     [](const fs::path& d) { fs::remove(d / "GeneratedAirports"); }},
};

// Names the case in test output, not its bytes.
void PrintTo(const Blocker& c, std::ostream* os) {
  *os << c.name;
}

class OutputFailure : public ::testing::TestWithParam<Blocker> {};

TEST_P(OutputFailure, HarvestAndReplayReportItAndTheBridgeServesOn) {
  const Blocker& blocker = GetParam();
  if (!blocker.stopsRoot && ::geteuid() == 0) {
    GTEST_SKIP() << "running as root, whom permission bits do not stop; FileWhereTheOutputFolderMustBe "
                    "makes the same writes fail";
  }
  SimAndBridge rig("output-failure");
  const fs::path dataDir = rig.home().dataDir;
  // The raw dump the replay reads, where the editor copies go.
  const fs::path dumps = rig.home().root / "Editor" / "StreamingAirports" / "DebugAirports";
  fs::create_directories(dumps);
  fs::copy_file(AEROHUB_AIRPORT_TEST_DATA "/KCRV_raw.json", dumps / "KCRV_raw.json");
  WsTestClient client;
  ASSERT_TRUE(client.connect(rig.wsPort()));
  rig.firstSample(client);

  blocker.block(dataDir);
  // Unblocked on every way out, so the folder can be removed afterwards.
  std::unique_ptr<const fs::path, std::function<void(const fs::path*)>> unblockAtEnd(
      &dataDir, [&blocker](const fs::path* d) {
        std::error_code ignored;
        if (!fs::is_directory(*d / "GeneratedAirports", ignored)) blocker.unblock(*d);
      });
  client.send("LoadFacilitiesData:KCVR");
  ASSERT_TRUE(eventually([&] { return testing::count(rig.home().log(), kCannotCreate) == 1; }, 20s))
      << rig.home().log();
  EXPECT_FALSE(testing::announcedWithin(client, 1500ms)) << "an unwritten airport announced as ready";

  // The replay is answered only when its file was written: the pong is the next text.
  client.send("FacilitiesJson:KCRV");
  EXPECT_EQ(roundTrip(client, "ping"), "pong");
  EXPECT_NE(rig.home().log().find(std::string("unable to rebuild airport KCRV from its raw dump: ") +
                                  kCannotCreate),
            std::string::npos)
      << rig.home().log();
  testing::expectServing(rig, client);
  EXPECT_FALSE(fs::exists(dataDir / "GeneratedAirports" / "KCVR.json"));

  unblockAtEnd.reset();
  client.send("LoadFacilitiesData:KCVR");
  EXPECT_TRUE(testing::announcedWithin(client, 20s));
  const auto harvested =
      nlohmann::json::parse(testing::readFile(dataDir / "GeneratedAirports" / "KCVR.json"));
  EXPECT_EQ(harvested["icaoId"], "KCVR");
  EXPECT_EQ(roundTrip(client, "FacilitiesJson:KCRV", 20s), "JsonFacilityReady");
  const auto replayed = nlohmann::json::parse(testing::readFile(dataDir / "GeneratedAirports" / "KCRV.json"));
  EXPECT_EQ(replayed["icaoId"], "KCRV");
  for (const auto& entry : fs::directory_iterator(dataDir / "GeneratedAirports")) {
    EXPECT_EQ(entry.path().extension(), ".json") << "left behind: " << entry.path();
  }
  EXPECT_EQ(rig.home().log().find("Panic error"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Blockers, OutputFailure, ::testing::ValuesIn(kBlockers),
                         [](const ::testing::TestParamInfo<Blocker>& p) { return p.param.name; });

}  // namespace
}  // namespace aerohub
