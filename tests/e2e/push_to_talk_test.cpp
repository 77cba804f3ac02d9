// The bridge as the client application meets it: a real aerohub under a virtual X display, a
// WebSocket client on "sim_data", and keys held and released by xdotool.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "support/bridge_process.h"
#include "support/ws_test_client.h"
#include "xvfb_server.h"

namespace aerohub {
namespace {

using aerohub::testing::BridgeHome;
using aerohub::testing::ChildProcess;
using aerohub::testing::freePort;
using aerohub::testing::waitForPort;
using aerohub::testing::WsTestClient;
using aerohub::testing::XvfbServer;
using namespace std::chrono_literals;

const std::string kOn = R"({"response":"MicState", "payload": {"microphone_state":"on"}})";
const std::string kOff = R"({"response":"MicState", "payload": {"microphone_state":"off"}})";
const std::string kToggleOnTop = R"({"response":"ToggleOnTop"})";

// Virtual-key codes as the client application writes them.
constexpr int kKeyA = 0x41;
constexpr int kKeyB = 0x42;
constexpr int kF5 = 0x74;
constexpr int kNumpadDecimal = 0x6E;

class PushToTalkEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // Children inherit the display this way; an added entry would lose to one already set.
    setenv("DISPLAY", xvfb_.display().c_str(), 1);
    setenv("USERPROFILE", home_.profile.c_str(), 1);
  }
  void TearDown() override {
    if (bridge_) {
      bridge_.reset();
      if (HasFailure()) std::cerr << "bridge log:\n" << home_.log() << "\n";
    }
    keyWindow_.reset();
    // Nothing of the Wine session may outlive its display.
    if (program_.underWine()) endWineSession();
  }

  void writeConfig(int first, int second, int toggle) {
    std::ofstream(home_.dataDir / "config.json") << R"({"sim_port":)" << simPort_ << R"(,"key_bindings":[)"
                                                 << first << "," << second << "," << toggle << ",0,0]}";
  }

  // Holding one relay port keeps the bridge to its WebSocket server, with no TLS files needed.
  void holdRelayPort() {
    boost::system::error_code ignored;
    relayBlocker_.open(boost::asio::ip::tcp::v4(), ignored);
    // Earlier tests' relay connections may linger in TIME_WAIT on this port; without this the bind
    // fails, the bridge takes the port itself and then stops for want of TLS files.
    relayBlocker_.set_option(boost::asio::socket_base::reuse_address(true), ignored);
    relayBlocker_.bind({boost::asio::ip::make_address("127.0.0.1"), 57698}, ignored);
    relayBlocker_.listen(boost::asio::socket_base::max_listen_connections, ignored);
  }

  void connect(WsTestClient& client) {
    ASSERT_TRUE(waitForPort(simPort_, 20s)) << "no WebSocket on port " << simPort_;
    ASSERT_TRUE(client.connect(simPort_));
    // The reply shows the connection is registered, so it will hear the pushes.
    client.send("ping");
    ASSERT_EQ(client.receive(10s), "pong");
  }

  void startBridge() {
    holdRelayPort();
    if (program_.underWine()) focusWineWindow();
    bridge_ = testing::startBridge(program_, home_);
    bridgeStarted_ = std::chrono::steady_clock::now();
  }

  // The session then starts afresh with this test's display when the next program starts.
  void endWineSession() {
    ChildProcess end(program_.program, {"--end-session"}, home_.workDir, {});
    EXPECT_EQ(end.wait(30s), 0);
  }

  // Wine hears the display's keys through a focused window of its own (see key_window.cpp).
  void focusWineWindow() {
    endWineSession();
    const char* keyWindow = std::getenv("AEROHUB_BRIDGE_KEY_WINDOW");
    ASSERT_NE(keyWindow, nullptr) << "AEROHUB_BRIDGE_KEY_WINDOW names the Windows key window program";
    keyWindow_ = std::make_unique<ChildProcess>(program_.program, std::vector<std::string>{keyWindow},
                                                home_.workDir, std::vector<std::string>{});
    runXdotool({"search", "--sync", "--name", "^aerohub key window$", "windowfocus", "--sync"});
    expectXdotoolDone();
  }

  // One xdotool run holds its keys for the whole script: the server lets go of a client's keys
  // when it disconnects.
  void runXdotool(const std::vector<std::string>& script) {
    xdotool_ =
        std::make_unique<ChildProcess>(AEROHUB_XDOTOOL, script, home_.workDir, std::vector<std::string>{});
  }
  void expectXdotoolDone() {
    EXPECT_EQ(xdotool_->wait(20s), 0);
    xdotool_.reset();
  }
  // A bound key held and let go: the microphone goes on, then off.
  void expectHoldHeard(WsTestClient& client, const std::string& key) {
    runXdotool({"keydown", key, "sleep", "0.8", "keyup", key});
    EXPECT_EQ(client.receive(10s), kOn);
    EXPECT_EQ(client.receive(10s), kOff);
    expectXdotoolDone();
  }

  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor relayBlocker_{io_};
  XvfbServer xvfb_;
  const testing::BridgeProgram program_ = testing::bridgeProgram(AEROHUB_EXECUTABLE);
  std::uint16_t simPort_ = freePort();
  BridgeHome home_{simPort_, "push-to-talk"};
  std::unique_ptr<ChildProcess> bridge_;
  std::chrono::steady_clock::time_point bridgeStarted_;
  std::unique_ptr<ChildProcess> xdotool_;
  std::unique_ptr<ChildProcess> keyWindow_;
};

TEST_F(PushToTalkEndToEnd, HeldKeysReachTheClientAndReloadedBindingsTakeOver) {
  writeConfig(kKeyA, 0, kF5);
  startBridge();
  WsTestClient client;
  ASSERT_NO_FATAL_FAILURE(connect(client));

  expectHoldHeard(client, "a");

  // The hotkey is quiet during the bridge's first second.
  std::this_thread::sleep_until(bridgeStarted_ + 1500ms);
  runXdotool({"keydown", "F5", "sleep", "0.3", "keyup", "F5"});
  EXPECT_EQ(client.receive(10s), kToggleOnTop);
  expectXdotoolDone();

  writeConfig(kKeyB, 0, kF5);
  client.send("KeyBindReload");
  client.send("ping");
  ASSERT_EQ(client.receive(10s), "pong");
  // A is no longer bound: only B's hold is heard, and the next message is the hotkey's.
  runXdotool({"keydown", "a", "sleep", "0.5", "keyup", "a", "keydown", "b", "sleep", "0.8", "keyup", "b",
              "keydown", "F5", "sleep", "0.3", "keyup", "F5"});
  EXPECT_EQ(client.receive(10s), kOn);
  EXPECT_EQ(client.receive(10s), kOff);
  EXPECT_EQ(client.receive(10s), kToggleOnTop);
  expectXdotoolDone();

  EXPECT_FALSE(bridge_->wait(0ms).has_value()) << "the bridge ended";
  EXPECT_NE(home_.log().find(program_.underWine() ? "key states are read with GetAsyncKeyState"
                                                  : "key states are read from X display"),
            std::string::npos);
}

// The standard keypad's point key carries KP_Decimal on its Num Lock level only; some keyboards
// have another key with it first. Pressed by its first symbol, which only that key has.
TEST_F(PushToTalkEndToEnd, TheKeypadPointKeyIsHeardAsTheDecimalBinding) {
  writeConfig(kNumpadDecimal, 0, 0);
  startBridge();
  WsTestClient client;
  ASSERT_NO_FATAL_FAILURE(connect(client));

  expectHoldHeard(client, "KP_Delete");
}

}  // namespace
}  // namespace aerohub
