// The bridge as the client application meets it: a real aerohub under a virtual X display, a
// WebSocket client on "sim_data", and keys held and released by xdotool.
#include <gtest/gtest.h>
#include <unistd.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "xvfb_server.h"

namespace aerohub {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using aerohub::testing::ChildOptions;
using aerohub::testing::ChildProcess;
using aerohub::testing::XvfbServer;
using namespace std::chrono_literals;

const std::string kOn = R"({"response":"MicState", "payload": {"microphone_state":"on"}})";
const std::string kOff = R"({"response":"MicState", "payload": {"microphone_state":"off"}})";
const std::string kToggleOnTop = R"({"response":"ToggleOnTop"})";

// Virtual-key codes as the client application writes them.
constexpr int kKeyA = 0x41;
constexpr int kKeyB = 0x42;
constexpr int kF5 = 0x74;

std::uint16_t freeLoopbackPort() {
  asio::io_context io;
  tcp::acceptor probe(io, tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0));
  return probe.local_endpoint().port();
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class WsClient {
 public:
  // Bounded retries while the bridge starts.
  bool connect(std::uint16_t port, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
      ws_ = std::make_unique<websocket::stream<beast::tcp_stream>>(io_);
      boost::system::error_code ec;
      beast::get_lowest_layer(*ws_).socket().connect(
          tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port), ec);
      if (!ec) ws_->handshake("127.0.0.1:" + std::to_string(port), "/sim_data", ec);
      if (!ec) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  void send(const std::string& text) { ws_->write(asio::buffer(text)); }

  // The next text, or nothing when none arrives in time.
  std::optional<std::string> read(std::chrono::milliseconds timeout = 10s) {
    beast::flat_buffer buffer;
    bool done = false;
    boost::system::error_code result;
    ws_->async_read(buffer, [&](boost::system::error_code ec, std::size_t) {
      done = true;
      result = ec;
    });
    io_.restart();
    io_.run_for(timeout);
    if (!done) {
      beast::get_lowest_layer(*ws_).cancel();
      io_.restart();
      io_.run();
      return std::nullopt;
    }
    if (result) return std::nullopt;
    return beast::buffers_to_string(buffer.data());
  }

 private:
  asio::io_context io_;
  std::unique_ptr<websocket::stream<beast::tcp_stream>> ws_;
};

class PushToTalkEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::path(::testing::TempDir()) / ("ptt_e2e_" + std::to_string(getpid()));
    std::filesystem::remove_all(root_);
    dataFolder_ = root_ / "profile" / "AppData" / "LocalLow" / "Halvern" / "Corvane";
    std::filesystem::create_directories(dataFolder_);
    std::filesystem::create_directories(root_ / "work");
    xvfb_ = std::make_unique<XvfbServer>();
    simPort_ = freeLoopbackPort();
  }
  void TearDown() override {
    xdotool_.reset();
    if (bridge_) {
      bridge_->stop();
      if (HasFailure()) std::cerr << "aerohub output:\n" << readFile(root_ / "work" / "aerohub.out") << "\n";
    }
    xvfb_.reset();
    std::filesystem::remove_all(root_);
  }

  void writeConfig(int first, int second, int toggle) {
    std::ofstream(dataFolder_ / "config.json") << R"({"sim_port":)" << simPort_ << R"(,"key_bindings":[)"
                                               << first << "," << second << "," << toggle << ",0,0]}";
  }

  void startBridge() {
    ChildOptions options;
    options.argv = {AEROHUB_BINARY};
    options.environment = {{"DISPLAY", xvfb_->display()}, {"USERPROFILE", (root_ / "profile").string()}};
    options.workingDirectory = root_ / "work";
    options.outputFile = root_ / "work" / "aerohub.out";
    bridge_ = std::make_unique<ChildProcess>(options);
    bridgeStarted_ = std::chrono::steady_clock::now();
  }

  // One xdotool run holds its keys for the whole script: the server lets go of them when the
  // tool disconnects.
  void runXdotool(std::vector<std::string> script) {
    ChildOptions options;
    options.argv = {AEROHUB_XDOTOOL};
    options.argv.insert(options.argv.end(), script.begin(), script.end());
    options.environment = {{"DISPLAY", xvfb_->display()}};
    xdotool_ = std::make_unique<ChildProcess>(options);
  }

  void expectXdotoolDone() {
    ASSERT_EQ(xdotool_->waitFor(20s), 0);
    xdotool_.reset();
  }

  std::filesystem::path root_;
  std::filesystem::path dataFolder_;
  std::unique_ptr<XvfbServer> xvfb_;
  std::uint16_t simPort_ = 0;
  std::unique_ptr<ChildProcess> bridge_;
  std::chrono::steady_clock::time_point bridgeStarted_;
  std::unique_ptr<ChildProcess> xdotool_;
};

TEST_F(PushToTalkEndToEnd, HeldKeysReachTheClientAndReloadedBindingsTakeOver) {
  // Taking one relay port keeps the bridge to its WebSocket server, with no TLS files needed.
  asio::io_context io;
  tcp::acceptor relayBlocker(io);
  boost::system::error_code ignored;
  relayBlocker.open(tcp::v4(), ignored);
  relayBlocker.bind(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 57698), ignored);
  relayBlocker.listen(asio::socket_base::max_listen_connections, ignored);

  writeConfig(kKeyA, 0, kF5);
  startBridge();
  WsClient client;
  ASSERT_TRUE(client.connect(simPort_, 20s)) << "no WebSocket on port " << simPort_;
  // The reply shows the connection is registered, so it will hear the pushes.
  client.send("ping");
  ASSERT_EQ(client.read(), "pong");

  runXdotool({"keydown", "a", "sleep", "0.8", "keyup", "a"});
  EXPECT_EQ(client.read(), kOn);
  EXPECT_EQ(client.read(), kOff);
  expectXdotoolDone();

  // The hotkey is quiet during the bridge's first second.
  std::this_thread::sleep_until(bridgeStarted_ + 1500ms);
  runXdotool({"keydown", "F5", "sleep", "0.3", "keyup", "F5"});
  EXPECT_EQ(client.read(), kToggleOnTop);
  expectXdotoolDone();

  writeConfig(kKeyB, 0, kF5);
  client.send("KeyBindReload");
  client.send("ping");
  ASSERT_EQ(client.read(), "pong");
  // A is no longer bound: only B's hold is heard, and the next message is the hotkey's.
  runXdotool({"keydown", "a", "sleep", "0.5", "keyup", "a", "keydown", "b", "sleep", "0.8", "keyup", "b",
              "keydown", "F5", "sleep", "0.3", "keyup", "F5"});
  EXPECT_EQ(client.read(), kOn);
  EXPECT_EQ(client.read(), kOff);
  EXPECT_EQ(client.read(), kToggleOnTop);
  expectXdotoolDone();

  EXPECT_FALSE(bridge_->waitFor(0ms).has_value()) << "the bridge ended";
  EXPECT_NE(readFile(dataFolder_ / "corvane.log").find("key states are read from X display"),
            std::string::npos);
}

}  // namespace
}  // namespace aerohub
