// The ground-services bridge: GSX's variables read and written on the user's aircraft, and the
// read-and-clear flags of its two events.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/host_fixture.h"

namespace skyherd::test {
namespace {

using ::testing::ElementsAre;

// Tests in this fixture use toggle() as a barrier as well as an event: once its word is visible,
// whatever was queued earlier has been handled, and flags that clear on reading can be checked
// without polling them.
class GsxTest : public HostFixture {
 protected:
  // Fires EXTERNAL_SYSTEM_TOGGLE with `word` and dispatches until it has been stored; what was queued
  // before it has been dispatched too. Returns getNextDispatch's result for the event.
  std::int32_t toggle(std::uint32_t word) {
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_TRUE(host().fireEvent("EXTERNAL_SYSTEM_TOGGLE", word));
    // Pass a word that differs from the current menu state; with an equal one the condition
    // already holds before the event arrives, and the wait proves nothing.
    EXPECT_TRUE(pumpUntil([&] { return api().gsxGetMenuState() == static_cast<std::int32_t>(word); }));
    return lastResult();
  }
  std::string request(const simhost::CallRecord& call) {
    return call.arg("request") + "/" + call.arg("definition") + "/" + call.arg("object") + "/" +
           call.arg("period") + "/" + call.arg("flags");
  }
};

// Runs without open(), so these values come from the library's initial state. Reading the update
// flag clears it, while the menu state stays readable.
TEST_F(GsxTest, MenuStateUpdateIsSetOnceAtLoad) {
  EXPECT_EQ(api().gsxGetMenuState(), 0);
  EXPECT_EQ(api().gsxGetMenuStateUpdate(), 1);
  EXPECT_EQ(api().gsxGetMenuStateUpdate(), 0);
  EXPECT_EQ(api().gsxGetMenuState(), 0);
  EXPECT_EQ(api().getGSXDisplayToolbar(), 0);
}

TEST_F(GsxTest, MenuToggleStoresItsDataWordAndReportsTheChangeOnce) {
  open();
  // Uses up the flag set at load, so the next 1 can only come from the toggle.
  ASSERT_EQ(api().gsxGetMenuStateUpdate(), 1);
  EXPECT_EQ(toggle(2), -1);
  EXPECT_EQ(api().gsxGetMenuStateUpdate(), 1);
  EXPECT_EQ(api().gsxGetMenuStateUpdate(), 0);
  EXPECT_EQ(api().gsxGetMenuState(), 2);
  EXPECT_EQ(api().gsxGetMenuState(), 2);  // reading the state clears nothing

  toggle(3);
  toggle(4);
  EXPECT_EQ(api().gsxGetMenuStateUpdate(), 1);  // two changes, reported once
  EXPECT_EQ(api().gsxGetMenuStateUpdate(), 0);
  EXPECT_EQ(api().gsxGetMenuState(), 4);
  EXPECT_EQ(api().getGSXDisplayToolbar(), 0);
}

TEST_F(GsxTest, ToolbarRequestsBetweenCallsAreReportedOnce) {
  open();
  ASSERT_TRUE(host().fireEvent("EXTERNAL_SYSTEM_SET", 1));
  ASSERT_TRUE(host().fireEvent("EXTERNAL_SYSTEM_SET", 0));
  // The toolbar getter clears its flag, so it can't be polled for arrival. Waiting for this later
  // event ensures both requests were stored first, and the second one counts although its data
  // word is 0.
  toggle(9);
  EXPECT_EQ(api().getGSXDisplayToolbar(), 1);
  EXPECT_EQ(api().getGSXDisplayToolbar(), 0);
}

TEST_F(GsxTest, GettersSendTheirRequestsOnEveryCallAndReturnTheCacheAtOnce) {
  open();
  const auto before = mark();
  // Nothing has been dispatched since the request went out, so the getter returns the initial zero
  // instead of waiting for an answer.
  EXPECT_EQ(api().gsxGetPushbackStatus(), 0.0f);
  EXPECT_EQ(api().gsxGetRemoteControl(), 0.0f);
  EXPECT_EQ(api().gsxGetStarted(), 0.0f);
  const GSXGateData gate = api().getGSXGateData();
  EXPECT_EQ(gate.gate_name, 0);
  EXPECT_EQ(api().gsxGetPushbackStatus(), 0.0f);
  std::vector<std::string> requests;
  for (const auto& call : sentSince(before)) {
    EXPECT_EQ(call.exception, 0u) << call.toString();
    requests.push_back(request(call));
  }
  // Each string reads request/definition/object/period/flags. In SimConnect's numbering period 1
  // is once, 2 each visual frame and 4 each second, and flag 1 sends only on change. The repeated
  // last entry shows that a second call asks again.
  EXPECT_THAT(requests,
              ElementsAre("28/28/0/4/0", "27/27/0/2/1", "29/29/0/2/1", "1009/23/0/1/0", "28/28/0/4/0"));
}

TEST_F(GsxTest, ValuesArriveFromTheStandingRequestsAndTheGateAnswer) {
  open();
  ASSERT_TRUE(host().setNumber(0, "L:FSDT_GSX_SET_REMOTECONTROL", 1.0));
  ASSERT_TRUE(host().setNumber(0, "L:FSDT_GSX_PUSHBACK_STATUS", 3.0));
  ASSERT_TRUE(host().setNumber(0, "L:FSDT_GSX_COUATL_STARTED", 1.0));
  ASSERT_TRUE(host().setNumber(0, "L:FSDT_GSX_SetGate_Name", 7.0));
  ASSERT_TRUE(host().setNumber(0, "L:FSDT_GSX_SetGate_Number", 12.0));
  ASSERT_TRUE(host().setNumber(0, "L:FSDT_GSX_SetGate_Suffix", 2.0));
  // These first calls matter only for the requests they send, so their results are dropped. The
  // values are read after the clock has advanced and the answers have been dispatched.
  api().gsxGetRemoteControl();
  api().gsxGetPushbackStatus();
  api().gsxGetStarted();
  api().getGSXGateData();
  settle();
  host().step(30);  // one simulated second: the frame and second periods fall due
  settle();
  EXPECT_EQ(api().gsxGetRemoteControl(), 1.0f);
  EXPECT_EQ(api().gsxGetPushbackStatus(), 3.0f);
  EXPECT_EQ(api().gsxGetStarted(), 1.0f);
  const GSXGateData gate = api().getGSXGateData();
  EXPECT_EQ(gate.gate_name, 7);
  EXPECT_EQ(gate.gate_number, 12);
  EXPECT_EQ(gate.gate_suffix, 2);

  // The standing request follows changes without being asked again.
  ASSERT_TRUE(host().setNumber(0, "L:FSDT_GSX_PUSHBACK_STATUS", 5.0));
  host().step(30);
  settle();
  // Acts as the barrier: when this event is seen, the updated status queued before it has been
  // stored, so the getter below finds 5 already cached.
  toggle(1);
  EXPECT_EQ(api().gsxGetPushbackStatus(), 5.0f);
}

TEST_F(GsxTest, WritesGoToTheUsersAircraftAndPassTheValueUnchanged) {
  open();
  const auto before = mark();
  EXPECT_EQ(api().gsxSetMenuOpen(1.0f), 0);
  EXPECT_EQ(api().gsxSetMenuChoice(3.0f), 0);
  EXPECT_EQ(api().gsxSetRemoteControl(-2.5f), 0);
  std::vector<std::string> writes;
  for (const auto& call : sentSince(before)) {
    EXPECT_EQ(call.exception, 0u) << call.toString();
    // Gives definition@object/size:variable=value, for example 30@0/4 for definition 30 on object
    // 0, the user's aircraft, with one four-byte float.
    writes.push_back(call.arg("definition") + "@" + call.arg("object") + "/" + call.arg("size") + ":" +
                     call.args.back().first + "=" + call.args.back().second);
  }
  EXPECT_THAT(writes, ElementsAre("30@0/4:L:FSDT_GSX_MENU_OPEN=1", "31@0/4:L:FSDT_GSX_MENU_CHOICE=3",
                                  "27@0/4:L:FSDT_GSX_SET_REMOTECONTROL=-2.5"));
  // Reads the values back from the host, so the test covers their effect as well as the calls.
  // -2.5 is exact in both float and double, so plain equality holds.
  EXPECT_EQ(host().getNumber(0, "L:FSDT_GSX_MENU_CHOICE"), 3.0);
  EXPECT_EQ(host().getNumber(0, "L:FSDT_GSX_SET_REMOTECONTROL"), -2.5);
}

}  // namespace
}  // namespace skyherd::test
