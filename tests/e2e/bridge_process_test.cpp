// The real aerohub executable: how it starts, serves and ends.
#include <gtest/gtest.h>

#include <fstream>

#include "support/bridge_process.h"
#include "support/fake_endpoint.h"
#include "support/ws_test_client.h"

namespace aerohub {
namespace {

using namespace std::chrono_literals;
using aerohub::testing::BridgeHome;
using aerohub::testing::ChildProcess;
using aerohub::testing::eventually;
using aerohub::testing::freePort;
using aerohub::testing::waitForPort;
using aerohub::testing::WsTestClient;

using aerohub::testing::bridgeProgram;
using aerohub::testing::startBridge;

const std::string kBridge = AEROHUB_EXECUTABLE;

// Tries to bind both ports and lets go of them on return, when the acceptors are destroyed. The
// answer is therefore a snapshot: another program can still take a port before the bridge starts.
bool relayPortsFree() {
  try {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor a(io, {boost::asio::ip::make_address("127.0.0.1"), 57698});
    boost::asio::ip::tcp::acceptor b(io, {boost::asio::ip::make_address("127.0.0.1"), 57699});
    return true;
  } catch (const boost::system::system_error&) {
    return false;
  }
}

// Counts overlapping matches too, because the search resumes one character after the last hit:
// "aa" is found twice in "aaa".
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(BridgeProcess, QuitEndsWithStatusZeroAfterAnsweringClients) {
  const auto port = freePort();
  BridgeHome home(port, "quit");
  home.installCertificate();
  // The temporary stream is flushed and closed at the end of this statement, so the old text is on
  // disk before the bridge starts.
  std::ofstream(home.logFile()) << "OLD RUN\n";
  auto bridge = startBridge(bridgeProgram(kBridge), home);
  ASSERT_TRUE(waitForPort(port, 10s));
  WsTestClient a, b;
  ASSERT_TRUE(a.connect(port));
  ASSERT_TRUE(b.connect(port));
  a.send("ping");
  EXPECT_EQ(a.receive().value_or(""), "pong");
  b.send("GetData");
  EXPECT_EQ(b.receive().value_or(""), "No Data");
  a.send("Quit");
  // Client b is still connected here, so Quit from one client has to end the process without
  // waiting for the others to leave.
  EXPECT_EQ(bridge->wait(10s), 0);
  EXPECT_FALSE(a.receive(1s).has_value()) << "Quit has no reply";

  const auto log = home.log();
  EXPECT_EQ(log.find("OLD RUN"), std::string::npos) << "each run starts with a fresh log";
  EXPECT_NE(log.find("----  Running aerohub version: 0.14.1.1 ----"), std::string::npos) << log;
  EXPECT_NE(log.find("Starting server version: '0.14.1.1', at: 127.0.0.1:" + std::to_string(port)),
            std::string::npos);
  // The two lines checked above hold the version once each, so a total of 2 means that no other
  // log line mentions it.
  EXPECT_EQ(count(log, "0.14.1.1"), 2U);
  EXPECT_NE(log.find("establishing client connection... WebSocket"), std::string::npos);
}

TEST(BridgeProcess, StartFailuresEndBeforeServing) {
  const auto port = freePort();
  {
    BridgeHome home(port, "noprofile");
    // Goes through env -u because the variable has to be missing from the child's environment, not
    // merely empty.
    ChildProcess bridge("/usr/bin/env", {"-u", "USERPROFILE", kBridge}, home.workDir, {});
    const auto status = bridge.wait(10s);
    // Stops the test if the process has not ended within the wait, since the next line
    // dereferences the status.
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(*status, 0);
  }
  {
    BridgeHome home(port, "badconfig");
    // 65536 is one more than 65535, the highest TCP port, so this is well-formed JSON with a value
    // that cannot be a port.
    std::ofstream(home.dataDir / "config.json") << R"({"sim_port":65536,"key_bindings":[0,0,0,0,0]})";
    std::ofstream(home.logFile()) << "OLD RUN\n";
    auto bridge = startBridge(bridgeProgram(kBridge), home);
    const auto status = bridge->wait(10s);
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(*status, 0);
    EXPECT_TRUE(std::filesystem::exists(home.logFile()));
    EXPECT_EQ(home.log().find("OLD RUN"), std::string::npos)
        << "the old log is gone even when the start fails";
    // A short wait is enough, as the process has already ended; this shows that nothing was left
    // listening on the port.
    EXPECT_FALSE(waitForPort(port, 200ms));
  }
}

TEST(BridgeProcess, SecondInstanceEndsThroughThePanicHandler) {
  const auto port = freePort();
  // Both homes use the same WebSocket port but have separate directories, so the second instance
  // clashes on addresses while its log stays its own.
  BridgeHome first(port, "first");
  BridgeHome second(port, "second");
  first.installCertificate();
  second.installCertificate();
  // Has to be asked before the first bridge starts; afterwards that bridge's own relay ports would
  // make the answer false.
  const bool relayFree = relayPortsFree();
  auto one = startBridge(bridgeProgram(kBridge), first);
  ASSERT_TRUE(waitForPort(port, 10s));
  // The relay ports are bound just after the WebSocket port; the second instance must find them taken.
  if (relayFree) {
    ASSERT_TRUE(waitForPort(57698, 10s));
  }
  auto two = startBridge(bridgeProgram(kBridge), second);
  EXPECT_EQ(two->wait(10s), 255);
  const auto log = second.log();
  EXPECT_NE(log.find("One or both of the server addresses are not availble - unable to start both http and "
                     "https servers"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[ERROR] <"), std::string::npos);
  EXPECT_NE(log.find("Panic error: "), std::string::npos);
  // The first instance is unharmed.
  WsTestClient c;
  // A new connection, made after the second instance has ended, shows that the first still accepts
  // clients and not just that its process is alive.
  ASSERT_TRUE(c.connect(port));
  c.send("ping");
  EXPECT_EQ(c.receive().value_or(""), "pong");
}

TEST(BridgeProcess, MissingCertificateIsFatalWhenRelayPortsAreFree) {
  // With the ports taken, status 255 and the panic line could come from the address clash tested
  // above and would prove nothing about the certificate.
  if (!relayPortsFree()) GTEST_SKIP() << "ports 57698/57699 are taken by another program";
  const auto port = freePort();
  // Unlike the other homes that reach serving, this one gets no installCertificate() call; that is
  // the whole setup of the case.
  BridgeHome home(port, "nocert");
  auto bridge = startBridge(bridgeProgram(kBridge), home);
  EXPECT_EQ(bridge->wait(10s), 255);
  const auto log = home.log();
  EXPECT_NE(log.find("Creating the https sever"), std::string::npos) << log;
  EXPECT_NE(log.find("Panic error: "), std::string::npos);
}

TEST(BridgeProcess, RelaysOverHttpAndHttpsToTheLocalEndpoint) {
  if (!relayPortsFree()) GTEST_SKIP() << "ports 57698/57699 are taken by another program";
  const auto port = freePort();
  BridgeHome home(port, "relay");
  home.installCertificate();
  auto bridge = startBridge(bridgeProgram(kBridge), home);
  ASSERT_TRUE(waitForPort(57699, 10s));
  ASSERT_TRUE(waitForPort(57698, 10s));
  {
    // Nothing on 57700 yet.
    const auto r = aerohub::testing::httpRequest(57698, "GET", "/x");
    EXPECT_EQ(r.status, 500);
    // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
    // message is left open.
    EXPECT_EQ(r.body.rfind("Unhandled rejection: ", 0), 0U);
  }
  // The endpoint appears while the bridge is already running, so the requests below also show that
  // the bridge recovers from the earlier failure without a restart.
  aerohub::testing::FakeEndpoint endpoint(57700);
  endpoint.body = "from the client application";
  const auto plain = aerohub::testing::httpRequest(57698, "GET", "/state?a=1");
  EXPECT_EQ(plain.status, 200);
  EXPECT_EQ(plain.body, "from the client application");
  // No body text is passed here, yet the endpoint must receive "filler", as checked below.
  const auto secure = aerohub::testing::httpRequest(57699, "POST", "/post", "", /*tls=*/true);
  EXPECT_EQ(secure.status, 200);
  EXPECT_EQ(secure.body, "from the client application");
  EXPECT_EQ(aerohub::testing::httpRequest(57698, "PUT", "/x").status, 405);
  const auto seen = endpoint.seen();
  // Just the GET and the POST count: the first GET /x came before the endpoint existed, and the
  // PUT was answered with 405 without being passed on. The assertion also guards the indexing
  // below.
  ASSERT_EQ(seen.size(), 2U);
  EXPECT_EQ(seen[0].target, "/state?a=1");
  EXPECT_EQ(seen[1].body, "filler");
  const auto log = home.log();
  EXPECT_NE(log.find("<aerohub::manager::http_manager:"), std::string::npos);
  // The path and the query must both survive the relay: /state?a=1 is appended unchanged to the
  // endpoint's address.
  EXPECT_NE(log.find("get_unity seen, url: http://localhost:57700/state?a=1"), std::string::npos) << log;
  EXPECT_NE(log.find("handle_post, body seen, contains b\"filler\""), std::string::npos);
  EXPECT_NE(log.find("get_unity, result is not okay"), std::string::npos);
}

}  // namespace
}  // namespace aerohub
