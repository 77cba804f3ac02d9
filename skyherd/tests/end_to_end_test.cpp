// The library loaded by path against the simulator stand-in's own executable, the way the client
// application meets a running simulator: inject, see the release and freezes, move, read back, remove.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "support/skyherd_api.h"

namespace skyherd::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// build/bin/simhost with pipes on its standard input and output. Stopped by "quit", or killed.
class SimhostProcess {
  static corvane::testing::ChildOptions withPipes() {
    corvane::testing::ChildOptions options;
    options.pipes = true;
    return options;
  }

 public:
  SimhostProcess() : process_(SIMHOST_EXECUTABLE, {"--port", "0", "--manual-clock"}, withPipes()) {}
  ~SimhostProcess() {
    if (process_.started()) {
      command("quit", 0);
      process_.wait(5s);
    }
  }
  SimhostProcess(const SimhostProcess&) = delete;
  SimhostProcess& operator=(const SimhostProcess&) = delete;

  bool started() const { return process_.started(); }

  // The next line of standard output, or nothing after `timeout`.
  std::optional<std::string> readLine(std::chrono::milliseconds timeout = 5s) {
    return process_.readLine(timeout);
  }

  // Sends a control command; returns the reply's lines (its first line says how many follow for
  // "calls" and "objects": "ok N ...").
  std::vector<std::string> command(const std::string& line, std::size_t listed = 1) {
    if (!process_.writeLine(line)) return {};
    std::vector<std::string> reply;
    if (listed == 0) return reply;
    auto first = readLine();
    if (!first) return reply;
    reply.push_back(*first);
    std::size_t count = 0;
    if (listed > 1 && first->starts_with("ok ")) count = std::stoul(first->substr(3));
    for (std::size_t i = 0; i < count; ++i) {
      auto next = readLine();
      if (!next) break;
      reply.push_back(*next);
    }
    return reply;
  }
  std::vector<std::string> list(const std::string& what) { return command(what, 2); }

 private:
  corvane::testing::ChildProcess process_;
};

bool anyLineHas(const std::vector<std::string>& lines, const std::vector<std::string>& parts) {
  for (const auto& line : lines) {
    bool all = true;
    for (const auto& part : parts) all = all && line.find(part) != std::string::npos;
    if (all) return true;
  }
  return false;
}

TEST(EndToEnd, InjectMoveReadBackAndRemoveAgainstTheSimulatorProgram) {
  SimhostProcess simhost;
  ASSERT_TRUE(simhost.started());
  const auto ready = simhost.readLine(10s);
  ASSERT_TRUE(ready.has_value());
  const std::string prefix = "simhost ready on ";
  ASSERT_TRUE(ready->starts_with(prefix)) << *ready;
  ::setenv("SIMCONNECT_HOST", ready->substr(prefix.size()).c_str(), 1);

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

}  // namespace
}  // namespace skyherd::test
