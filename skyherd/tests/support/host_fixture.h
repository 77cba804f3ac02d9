// A simulator stand-in in this process and a freshly loaded libSkyherd.so per test, with bounded
// waits: the host's call log says what the library sent, getNextDispatch is pumped until the answers
// it waits for have been stored.
#ifndef SKYHERD_TESTS_HOST_FIXTURE_H
#define SKYHERD_TESTS_HOST_FIXTURE_H

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "simconnect_api.h"
#include "simhost/sim_host.h"
#include "skyherd_api.h"

namespace skyherd::test {

using namespace std::chrono_literals;

inline constexpr const char* kClientName = "CORVANEDLLSimConnection";
inline constexpr const char* kJet = "Corvane Jet 320";

class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The host options of this fixture; override to change them.
  [[nodiscard]] virtual simhost::HostOptions hostOptions() const;

  SkyherdApi& api() { return *api_; }
  simhost::SimHost& host() { return *host_; }

  // openSimConnect, then settle(): the registration has been processed and answered.
  void open();
  // Calls getNextDispatch until `done` holds, at most for `timeout`; lastResult() is the result of
  // the last getNextDispatch call.
  bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s);
  [[nodiscard]] std::int32_t lastResult() const { return lastResult_; }
  // Every answer to what the library sent so far has been dispatched. Uses an EXTERNAL_SYSTEM_SET
  // event as the marker and leaves the toolbar flag clear.
  void settle();

  // Sequence number of the latest call the host logged: what the library sent before is all in the
  // log only after settle() or sentSince().
  [[nodiscard]] std::uint64_t mark() const;
  // What this library's connection sent after `mark` (the fixture's own fence requests left out),
  // proved complete by a fence request sent now.
  std::vector<simhost::CallRecord> sentSince(std::uint64_t mark);
  // The first logged call of this library's connection after `mark` that matches.
  std::optional<simhost::CallRecord> waitForSent(
      std::uint64_t mark, const std::function<bool(const simhost::CallRecord&)>& match);

  // An airborne aircraft created with injectAircraft, settled; its id once assigned (0 when none came).
  std::uint32_t createAircraft(std::int32_t requestId, const char* title = kJet);

 private:
  std::unique_ptr<simhost::SimHost> host_;
  std::unique_ptr<SkyherdApi> api_;
  std::int32_t lastResult_ = 0;
  [[nodiscard]] bool isFence(const simhost::CallRecord& call) const;

  static constexpr std::int32_t kFirstFence = 2'000'000;
  std::int32_t fenceObject_ = kFirstFence;
};

// Calls that name one event, in the order sent: "THROTTLE_10@object=data".
std::vector<std::string> eventsOf(const std::vector<simhost::CallRecord>& calls);

}  // namespace skyherd::test

#endif  // SKYHERD_TESTS_HOST_FIXTURE_H
