// The bridge out of file descriptors: further connections wait in the listen queue, the bridge
// neither spins nor ends, and serves again once connections close.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <optional>
#include <vector>

#include "fault_support.h"

namespace aerohub {
namespace {

using namespace std::chrono_literals;
using testing::BridgeHome;
using testing::ChildProcess;
using testing::eventually;
using testing::roundTrip;
using testing::WsTestClient;
using tcp = boost::asio::ip::tcp;

// Enough for the bridge to start and take a few dozen connections.
constexpr rlim_t kBridgeFileLimit = 48;
constexpr std::uint16_t kHttpRelayPort = 57698;

// Starts the bridge with a low open-file limit, which it inherits from this process.
std::unique_ptr<ChildProcess> startWithFewDescriptors(const BridgeHome& home, std::uint16_t simPort) {
  rlimit saved{};
  ::getrlimit(RLIMIT_NOFILE, &saved);
  rlimit low = saved;
  low.rlim_cur = std::min(saved.rlim_cur, kBridgeFileLimit);
  ::setrlimit(RLIMIT_NOFILE, &low);
  auto bridge = std::make_unique<ChildProcess>(
      AEROHUB_EXECUTABLE, std::vector<std::string>{}, home.workDir,
      std::vector<std::string>{"USERPROFILE=" + home.profile.string(),
                               "SIMCONNECT_HOST=127.0.0.1:" + std::to_string(simPort)});
  ::setrlimit(RLIMIT_NOFILE, &saved);
  return bridge;
}

// Connections that never send a request, each holding one of the server's descriptors once accepted.
std::vector<tcp::socket> idleConnections(boost::asio::io_context& io, std::uint16_t port, int count) {
  std::vector<tcp::socket> sockets;
  for (int i = 0; i < count; ++i) {
    tcp::socket s(io);
    boost::system::error_code ec;
    s.connect({boost::asio::ip::make_address("127.0.0.1"), port}, ec);
    if (!ec) sockets.push_back(std::move(s));
  }
  return sockets;
}

TEST(DescriptorExhaustion, TheBridgeWaitsInsteadOfSpinningAndServesAgainAfterwards) {
  const std::uint16_t wsPort = testing::freePort();
  BridgeHome home(wsPort, "descriptors");
  home.installCertificate();
  // No simulator: the collector gives up at once and holds no connection.
  auto bridge = startWithFewDescriptors(home, testing::freePort());
  ASSERT_TRUE(testing::waitForPort(wsPort, 20s));
  const bool relayRuns = home.log().find("Done creating the http server") != std::string::npos;

  boost::asio::io_context io;
  auto waiting = idleConnections(io, wsPort, 2 * static_cast<int>(kBridgeFileLimit));
  ASSERT_GT(waiting.size(), kBridgeFileLimit);
  if (relayRuns) {
    auto relayWaiting = idleConnections(io, kHttpRelayPort, static_cast<int>(kBridgeFileLimit));
    for (auto& s : relayWaiting) waiting.push_back(std::move(s));
  }
  ASSERT_TRUE(
      eventually([&] { return home.log().find("websocket accept failed: ") != std::string::npos; }, 10s))
      << "the bridge never ran out of descriptors";

  const double cpu = testing::cpuSecondsOver(bridge->pid(), 2s);
  EXPECT_GE(cpu, 0.0);
  EXPECT_LT(cpu, 0.5) << "CPU seconds over two seconds with connections waiting";
  EXPECT_FALSE(bridge->wait(0ms).has_value()) << "the bridge ended";

  // Closed connections give their descriptors back; those still queued are taken and end at once.
  waiting.clear();
  std::optional<WsTestClient> client;
  ASSERT_TRUE(eventually(
      [&] {
        client.emplace();
        return client->connect(wsPort);
      },
      20s));
  EXPECT_EQ(roundTrip(*client, "ping"), "pong");
  EXPECT_EQ(roundTrip(*client, "GetData"), "No Data");
  EXPECT_EQ(home.log().find("Panic error"), std::string::npos);
}

}  // namespace
}  // namespace aerohub
