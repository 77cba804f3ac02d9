// The library loaded by path against the simulator stand-in's own executable, the way the client
// application meets a running simulator: inject, see the release and freezes, move, read back, remove.
// On Windows the Linux stand-in runs beside the test under Wine (started by run-with-simhost.sh).
#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include "child_process.h"
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/skyherd_api.h"

namespace skyherd::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

#if defined(_WIN32)
// The stand-in its runner started: SIMCONNECT_HOST names it for the library, SIMHOST_CONTROL its
// control port ("127.0.0.1:PORT"), which takes the same commands as its standard input.
class Simhost {
 public:
  Simhost() {
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) return;
    winsock_ = true;
    const char* control = std::getenv("SIMHOST_CONTROL");
    if (control == nullptr) return;
    const std::string text = control;
    const auto colon = text.rfind(':');
    if (colon == std::string::npos) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<u_short>(std::stoi(text.substr(colon + 1))));
    if (::inet_pton(AF_INET, text.substr(0, colon).c_str(), &addr.sin_addr) != 1) return;
    socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket_ == INVALID_SOCKET) return;
    if (::connect(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::closesocket(socket_);
      socket_ = INVALID_SOCKET;
    }
  }
  ~Simhost() {
    if (socket_ != INVALID_SOCKET) ::closesocket(socket_);
    if (winsock_) ::WSACleanup();
  }
  Simhost(const Simhost&) = delete;
  Simhost& operator=(const Simhost&) = delete;

  bool started() const { return socket_ != INVALID_SOCKET; }

  // Where the library finds the stand-in: already in this process's environment.
  std::optional<std::string> address() {
    const char* host = std::getenv("SIMCONNECT_HOST");
    if (host == nullptr) return std::nullopt;
    return std::string(host);
  }

  // The one-line reply to a command.
  std::string reply(const std::string& line) {
    const std::string text = line + "\n";
    if (::send(socket_, text.data(), static_cast<int>(text.size()), 0) != static_cast<int>(text.size()))
      return {};
    return readLine().value_or("");
  }

  // The reply to "calls" or "objects": "ok N ..." and N lines.
  std::vector<std::string> list(const std::string& what) {
    const std::string text = what + "\n";
    if (::send(socket_, text.data(), static_cast<int>(text.size()), 0) != static_cast<int>(text.size()))
      return {};
    std::vector<std::string> reply;
    auto first = readLine();
    if (!first) return reply;
    reply.push_back(*first);
    std::size_t count = 0;
    if (first->starts_with("ok ")) count = std::stoul(first->substr(3));
    for (std::size_t i = 0; i < count; ++i) {
      auto next = readLine();
      if (!next) break;
      reply.push_back(*next);
    }
    return reply;
  }

 private:
  std::optional<std::string> readLine(std::chrono::milliseconds timeout = 5s) {
    const auto deadline = Clock::now() + timeout;
    while (true) {
      if (auto end = buffered_.find('\n'); end != std::string::npos) {
        std::string line = buffered_.substr(0, end);
        buffered_.erase(0, end + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
      if (left.count() <= 0) return std::nullopt;
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(socket_, &readable);
      timeval wait{static_cast<long>(left.count() / 1000000), static_cast<long>(left.count() % 1000000)};
      if (::select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
      char chunk[4096];
      const int n = ::recv(socket_, chunk, sizeof chunk, 0);
      if (n <= 0) return std::nullopt;
      buffered_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  bool winsock_ = false;
  SOCKET socket_ = INVALID_SOCKET;
  std::string buffered_;
};
#else
// build/bin/simhost with pipes on its standard input and output. Stopped by "quit", or killed.
class Simhost {
  static corvane::testing::ChildOptions withPipes() {
    corvane::testing::ChildOptions options;
    options.pipes = true;
    return options;
  }

 public:
  Simhost() : process_(SIMHOST_EXECUTABLE, {"--port", "0", "--manual-clock"}, withPipes()) {}
  ~Simhost() {
    if (process_.started()) {
      command("quit", 0);
      process_.wait(5s);
    }
  }
  Simhost(const Simhost&) = delete;
  Simhost& operator=(const Simhost&) = delete;

  [[nodiscard]] bool started() const { return process_.started(); }

  // Where the library finds the stand-in, from its ready line; set for this process.
  std::optional<std::string> address() {
    const auto ready = process_.readLine(10s);
    const std::string prefix = "simhost ready on ";
    if (!ready || !ready->starts_with(prefix)) return std::nullopt;
    const std::string address = ready->substr(prefix.size());
    ::setenv("SIMCONNECT_HOST", address.c_str(), 1);
    return address;
  }

  // Sends a control command; returns the reply's lines (its first line says how many follow for
  // "calls" and "objects": "ok N ...").
  std::vector<std::string> command(const std::string& line, std::size_t listed = 1) {
    if (!process_.writeLine(line)) return {};
    std::vector<std::string> reply;
    if (listed == 0) return reply;
    auto first = process_.readLine(5s);
    if (!first) return reply;
    reply.push_back(*first);
    std::size_t count = 0;
    if (listed > 1 && first->starts_with("ok ")) count = std::stoul(first->substr(3));
    for (std::size_t i = 0; i < count; ++i) {
      auto next = process_.readLine(5s);
      if (!next) break;
      reply.push_back(*next);
    }
    return reply;
  }
  std::vector<std::string> list(const std::string& what) { return command(what, 2); }
  std::string reply(const std::string& line) {
    auto lines = command(line);
    return lines.empty() ? "" : lines.front();
  }

 private:
  corvane::testing::ChildProcess process_;
};
#endif

bool anyLineHas(const std::vector<std::string>& lines, const std::vector<std::string>& parts) {
  for (const auto& line : lines) {
    bool all = true;
    for (const auto& part : parts) all = all && line.find(part) != std::string::npos;
    if (all) return true;
  }
  return false;
}

TEST(EndToEnd, InjectMoveReadBackAndRemoveAgainstTheSimulatorProgram) {
  Simhost simhost;
  ASSERT_TRUE(simhost.started());
  ASSERT_TRUE(simhost.address().has_value());

  SkyherdApi api(libraryPath());
  ASSERT_EQ(api.openSimConnect(), 0);
  ASSERT_EQ(api.injectAircraft(1, "Corvane Jet 320", "N320E", 3000.0, 42.62, -88.41, 90.0, 0.0, 0.0, 180, 0),
            0);

  std::int32_t object = 0;
  for (const auto deadline = Clock::now() + 5s; object == 0 && Clock::now() < deadline;) {
    api.getNextDispatch();
    object = api.getRegisteredObjectId(1);
  }
  ASSERT_GT(object, 0);
  const std::string id = std::to_string(object);

  // The release and the two freezes reach the simulator.
  std::vector<std::string> calls;
  for (const auto deadline = Clock::now() + 5s; Clock::now() < deadline;) {
    calls = simhost.list("calls");
    if (anyLineHas(calls, {"event=FREEZE_ATTITUDE_SET", "object=" + id})) break;
  }
  EXPECT_TRUE(anyLineHas(calls, {"SimConnect_AIReleaseControl", "object=" + id + " request=1001 -> ok"}));
  EXPECT_TRUE(anyLineHas(calls, {"object=" + id +
                                 " event_id=0 event=FREEZE_LATITUDE_LONGITUDE_SET data=1 group=0 "
                                 "flags=16 -> ok"}));
  EXPECT_TRUE(anyLineHas(calls, {"object=" + id +
                                 " event_id=2 event=FREEZE_ATTITUDE_SET data=1 group=0 "
                                 "flags=16 -> ok"}));

  // Moved, then read back through the traffic sample.
  ASSERT_EQ(api.updateAircraft(object, 4200.0, 42.63, -88.40, 180.0, 0.0, 0.0, 210.0), 0);
  TrafficData sample{};
  for (const auto deadline = Clock::now() + 5s; sample.plane_altitude != 4200.0 && Clock::now() < deadline;) {
    sample = api.getTrafficData(object);
    api.getNextDispatch();
  }
  EXPECT_EQ(sample.plane_altitude, 4200.0);
  EXPECT_GT(sample.ground_altitude, 500.0);
  EXPECT_TRUE(anyLineHas(simhost.list("objects"), {id + " aircraft \"Corvane Jet 320\"", "alt 4200",
                                                   "released frozen-position frozen-attitude"}));

  ASSERT_EQ(api.removeAircraft(object), 0);
  bool gone = false;
  for (const auto deadline = Clock::now() + 5s; !gone && Clock::now() < deadline;) {
    gone = !anyLineHas(simhost.list("objects"), {id + " aircraft"});
  }
  EXPECT_TRUE(gone);
  EXPECT_EQ(api.getTrafficData(object).plane_altitude, 0.0);
  EXPECT_EQ(api.closeSimConnect(), 0);
}

// A simulator that crashed leaves the library's connection closed: the next openSimConnect opens
// and registers a new one, without closeSimConnect first.
TEST(EndToEnd, AfterTheSimulatorCrashesOpenSimConnectOpensANewConnection) {
  Simhost simhost;
  ASSERT_TRUE(simhost.started());
  ASSERT_TRUE(simhost.address().has_value());
  // Each registration of the catalogue maps GEAR_UP once.
  const auto registrations = [&] {
    std::size_t n = 0;
    for (const auto& line : simhost.list("calls"))
      n += line.find("SimConnect_MapClientEventToSimEvent") != std::string::npos &&
           line.find("event=GEAR_UP") != std::string::npos;
    return n;
  };
  const std::size_t before = registrations();
  SkyherdApi api(libraryPath());
  ASSERT_EQ(api.openSimConnect(), 0);
  for (const auto deadline = Clock::now() + 5s; registrations() == before && Clock::now() < deadline;) {
  }
  ASSERT_EQ(registrations(), before + 1);
  ASSERT_EQ(simhost.reply("drop-clients"), "ok dropped 1");
  // The open message, then the lost connection.
  for (const auto until = Clock::now() + 500ms; Clock::now() < until;) api.getNextDispatch();
  EXPECT_EQ(api.getNextDispatch(), -1);

  ASSERT_EQ(api.openSimConnect(), 0);
  for (const auto deadline = Clock::now() + 5s; registrations() == before + 1 && Clock::now() < deadline;) {
  }
  EXPECT_EQ(registrations(), before + 2) << "no new connection registered the catalogue";
  EXPECT_TRUE(anyLineHas(simhost.list("clients"), {"CORVANEDLLSimConnection"}));
  EXPECT_EQ(api.closeSimConnect(), 0);
}

}  // namespace
}  // namespace skyherd::test
