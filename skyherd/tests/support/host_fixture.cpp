#include "host_fixture.h"

#include <cstdlib>
#include <thread>

namespace skyherd::test {

void HostFixture::SetUp() {
  host_ = std::make_unique<simhost::SimHost>(hostOptions());
  ::setenv("SIMCONNECT_HOST", host_->address().c_str(), 1);
  api_ = std::make_unique<SkyherdApi>(libraryPath());
}

void HostFixture::TearDown() {
  if (api_) api_->closeSimConnect();
  api_.reset();
  // Each test starts from a library just loaded; one that stayed loaded would carry state over.
  EXPECT_TRUE(SkyherdApi::unloaded(libraryPath()));
  host_.reset();
}

simhost::HostOptions HostFixture::hostOptions() const {
  simhost::HostOptions options;
  options.manualClock = true;
  // SKYHERD_TEST_LOG_CALLS=1 echoes every call the host receives, for reading a failure.
  const char* echo = std::getenv("SKYHERD_TEST_LOG_CALLS");
  options.logCallsToStdout = echo != nullptr && *echo == '1';
  return options;
}

void HostFixture::open() {
  ASSERT_EQ(api_->openSimConnect(), 0);
  ASSERT_TRUE(host_->waitForClients(1));
  settle();
}

bool HostFixture::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    lastResult_ = api_->getNextDispatch();
    // An empty queue: let the host's thread deliver instead of spinning against it.
    if (lastResult_ == -1) std::this_thread::yield();
  }
  return true;
}

void HostFixture::settle() {
  sentSince(mark());
  ASSERT_TRUE(host_->fireEvent("EXTERNAL_SYSTEM_SET", 0));
  ASSERT_TRUE(pumpUntil([&] { return api_->getGSXDisplayToolbar() == 1; }));
}

std::uint64_t HostFixture::mark() const {
  const auto calls = host_->calls();
  return calls.empty() ? 0 : calls.back().sequence;
}

std::optional<simhost::CallRecord> HostFixture::waitForSent(
    std::uint64_t mark, const std::function<bool(const simhost::CallRecord&)>& match) {
  return host_->waitForCall(
      [&](const simhost::CallRecord& call) {
        return call.sequence > mark && call.clientName == kClientName && match(call);
      },
      5s);
}

bool HostFixture::isFence(const simhost::CallRecord& call) const {
  if (call.function != "SimConnect_RequestDataOnSimObject" || call.arg("request") != "1007") return false;
  const long object = std::stol(call.arg("object"));
  return object > kFirstFence && object <= fenceObject_;
}

std::vector<simhost::CallRecord> HostFixture::sentSince(std::uint64_t since) {
  // A one-shot request for an object no test creates: nothing else sends it, and the calls before it
  // on the same connection are logged before it.
  const std::int32_t fence = ++fenceObject_;
  api_->getPlaneAlt(fence);
  const auto fenceCall = waitForSent(since, [&](const simhost::CallRecord& call) {
    return call.function == "SimConnect_RequestDataOnSimObject" &&
           call.arg("object") == std::to_string(fence);
  });
  EXPECT_TRUE(fenceCall.has_value()) << "the fence request never reached the host";
  std::vector<simhost::CallRecord> sent;
  for (const auto& call : host_->calls()) {
    if (call.sequence > since && call.clientName == kClientName &&
        (!fenceCall || call.sequence < fenceCall->sequence) && !isFence(call)) {
      sent.push_back(call);
    }
  }
  return sent;
}

std::uint32_t HostFixture::createAircraft(std::int32_t requestId, const char* title) {
  EXPECT_EQ(api_->injectAircraft(requestId, title, "N320T", 3000.0, 42.62, -88.41, 90.0, 0.0, 0.0, 180, 0),
            0);
  std::int32_t object = 0;
  EXPECT_TRUE(pumpUntil([&] { return (object = api_->getRegisteredObjectId(requestId)) != 0; }));
  // The release and freezes went out with the assignment; let them land before the caller marks.
  settle();
  return static_cast<std::uint32_t>(object);
}

std::vector<std::string> eventsOf(const std::vector<simhost::CallRecord>& calls) {
  std::vector<std::string> events;
  for (const auto& call : calls) {
    if (call.function != "SimConnect_TransmitClientEvent") continue;
    events.push_back(call.arg("event") + "@" + call.arg("object") + "=" + call.arg("data"));
  }
  return events;
}

}  // namespace skyherd::test
