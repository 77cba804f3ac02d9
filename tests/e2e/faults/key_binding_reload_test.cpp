// "KeyBindReload" after the configuration file has been changed: a readable file is taken and the
// bridge goes on; one that cannot be read ends the bridge through the fatal-error handler, as a bad
// file at start does, and leaves everything else as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "fault_support.h"

namespace aerohub {
namespace {

using namespace std::chrono_literals;
using testing::roundTrip;
using testing::SimAndBridge;
using testing::WsTestClient;
namespace fs = std::filesystem;

struct ConfigChange {
  const char* name;
  std::function<void(const fs::path& config, std::uint16_t port)> apply;
  bool endsBridge;
};

void write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

const ConfigChange kChanges[] = {
    {"OtherValidBindings",
     [](const fs::path& c, std::uint16_t port) {
       write(c, R"({"sim_port":)" + std::to_string(port) + R"(,"key_bindings":[65,66,116,117,0]})");
     },
     false},
    {"TruncatedJson",
     [](const fs::path& c, std::uint16_t port) {
       write(c, R"({"sim_port":)" + std::to_string(port) + R"(,"key_bindings":[65,)");
     },
     true},
    {"FourBindings",
     [](const fs::path& c, std::uint16_t port) {
       write(c, R"({"sim_port":)" + std::to_string(port) + R"(,"key_bindings":[65,66,0,0]})");
     },
     true},
    {"EmptyFile", [](const fs::path& c, std::uint16_t) { write(c, ""); }, true},
    {"FileRemoved", [](const fs::path& c, std::uint16_t) { fs::remove(c); }, true},
};

// Names the case in test output, not its bytes.
void PrintTo(const ConfigChange& c, std::ostream* os) {
  *os << c.name;
}

class KeyBindingReload : public ::testing::TestWithParam<ConfigChange> {};

TEST_P(KeyBindingReload, EndsTheBridgeOnlyWhenTheFileCannotBeRead) {
  const ConfigChange& change = GetParam();
  SimAndBridge rig("key-reload");
  WsTestClient client;
  WsTestClient other;
  ASSERT_TRUE(client.connect(rig.wsPort()));
  ASSERT_TRUE(other.connect(rig.wsPort()));
  rig.firstSample(client);
  ASSERT_EQ(roundTrip(other, "ping"), "pong");
  const fs::path config = rig.home().dataDir / "config.json";

  change.apply(config, rig.wsPort());
  const std::string written = fs::exists(config) ? testing::readFile(config) : "<removed>";
  client.send("KeyBindReload");

  if (change.endsBridge) {
    // The monitor takes the request within one 10 ms cycle.
    const auto status = rig.bridge().wait(10s);
    ASSERT_TRUE(status.has_value()) << "the bridge went on after an unreadable reload";
    EXPECT_EQ(*status, 255) << "exit status -1";
    const std::string log = rig.home().log();
    EXPECT_EQ(testing::count(log, "Panic error: push-to-talk monitor: cannot reload key bindings from " +
                                      config.string() + ": "),
              1U)
        << log;
    EXPECT_TRUE(client.closedByServer(5s));
    EXPECT_TRUE(other.closedByServer(5s));
    // The bridge's end is its own: the simulator serves on.
    EXPECT_EQ(rig.control("objects").rfind("ok", 0), 0U);
  } else {
    EXPECT_EQ(roundTrip(client, "ping"), "pong");
    // Later reloads of the same file are taken as well.
    client.send("KeyBindReload");
    client.send("KeyBindReload");
    std::this_thread::sleep_for(200ms);
    testing::expectServing(rig, other);
    EXPECT_EQ(roundTrip(client, "ping"), "pong");
    EXPECT_EQ(rig.home().log().find("Panic error"), std::string::npos);
  }
  // The bridge reads the file and never writes it.
  EXPECT_EQ(fs::exists(config) ? testing::readFile(config) : "<removed>", written);
}

INSTANTIATE_TEST_SUITE_P(Changes, KeyBindingReload, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<ConfigChange>& p) { return p.param.name; });

}  // namespace
}  // namespace aerohub
