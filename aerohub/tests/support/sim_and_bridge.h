#pragma once

#include <sys/socket.h>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/bridge_process.h"
#include "support/ws_test_client.h"

namespace aerohub::testing {

inline std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The simulator stand-in on its own ports with a manual clock, driven through its control port,
// and a bridge pointed at it.
class SimAndBridge {
 public:
  // `simulatorArgs` come after the ports and the manual clock; `bridgeArgs` are the bridge's command
  // line; `program` is the bridge under test unless given.
  explicit SimAndBridge(const std::string& name, bool startSimulator = true,
                        std::vector<std::string> simulatorArgs = {},
                        const std::vector<std::string>& bridgeArgs = {},
                        const BridgeProgram& program = bridgeProgram(AEROHUB_EXECUTABLE))
      : simPort_(freePort()),
        controlPort_(freePort()),
        wsPort_(freePort()),
        home_(wsPort_, name, program),
        simulatorArgs_(std::move(simulatorArgs)) {
    using namespace std::chrono_literals;
    home_.installCertificate();
    // A child finds this process's variables before the ones given for it, so they must agree.
    ::setenv("SIMCONNECT_HOST", address().c_str(), 1);
    ::setenv("USERPROFILE", home_.profile.c_str(), 1);
    if (startSimulator) this->startSimulator();
    bridge_ = startBridge(program, home_, bridgeArgs, {"SIMCONNECT_HOST=" + address()});
    EXPECT_TRUE(waitForPort(wsPort_, 10s));
  }

  // Starts the simulator stand-in on this rig's ports (again, after it has quit).
  void startSimulator() {
    using namespace std::chrono_literals;
    std::vector<std::string> args{"--port", std::to_string(simPort_), "--control-port",
                                  std::to_string(controlPort_), "--manual-clock"};
    args.insert(args.end(), simulatorArgs_.begin(), simulatorArgs_.end());
    sim_ =
        std::make_unique<ChildProcess>(SIMHOST_EXECUTABLE, args, home_.workDir, std::vector<std::string>{});
    EXPECT_TRUE(waitForPort(simPort_, 10s));
    EXPECT_TRUE(waitForPort(controlPort_, 10s));
  }

  // Quits the simulator the way a user does (its quit message reaches every client); true once the
  // process has ended.
  bool quitSimulator() {
    using namespace std::chrono_literals;
    if (control("quit").rfind("ok", 0) != 0) return false;
    const bool ended = sim_->wait(10s).has_value();
    sim_.reset();
    return ended;
  }

  // One control command; the reply's first line.
  std::string control(const std::string& line) {
    namespace asio = boost::asio;
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    boost::system::error_code ec;
    socket.connect({asio::ip::make_address("127.0.0.1"), controlPort_}, ec);
    if (ec) return "error " + ec.message();
    timeval timeout{10, 0};
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    asio::write(socket, asio::buffer(line + "\n"), ec);
    std::string reply;
    asio::read_until(socket, asio::dynamic_buffer(reply), '\n', ec);
    return reply.substr(0, reply.find('\n'));
  }

  // Runs frames until the bridge answers "GetData" with a sample.
  nlohmann::json firstSample(WsTestClient& client) {
    std::string text;
    eventually(
        [&] {
          control("step 1");
          client.send("GetData");
          text = client.receive().value_or("");
          return text != "No Data";
        },
        std::chrono::seconds(10));
    return nlohmann::json::parse(text);
  }

  [[nodiscard]] std::string address() const { return "127.0.0.1:" + std::to_string(simPort_); }
  [[nodiscard]] std::uint16_t wsPort() const { return wsPort_; }
  [[nodiscard]] const BridgeHome& home() const { return home_; }
  ChildProcess& bridge() { return *bridge_; }
  void killSimulator() { sim_.reset(); }

 private:
  std::uint16_t simPort_;
  std::uint16_t controlPort_;
  std::uint16_t wsPort_;
  BridgeHome home_;
  std::vector<std::string> simulatorArgs_;
  std::unique_ptr<ChildProcess> sim_;
  std::unique_ptr<ChildProcess> bridge_;
};

}  // namespace aerohub::testing
