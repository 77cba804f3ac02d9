/*
 * Runs the command monitor one step at a time on a state set up by hand, without threads. A test
 * fills the command slot, raises the pending flag, steps once and then looks at the flags, the
 * stored frequency and the response slot.
 */
#include "manager/util_monitor.h"

#include <gtest/gtest.h>

namespace aerohub {
namespace {

struct MonitorCase {
  const char* text;
  bool frequencyStored;
  std::uint32_t frequency;
};

// Whatever is pending, the monitor completes it (so the next one can be taken); only a readable
// "set_frequency" stores its frequency.
TEST(CommandMonitor, CompletesEveryPendingCommand) {
  // Both -1 and 4294967296, one more than a 32-bit unsigned can hold, must be refused rather than
  // wrapped. Text ahead of the object also keeps a frequency from being stored.
  const MonitorCase cases[] = {
      {R"({"command":"refresh"})", false, 0},
      {R"({"command":"set_frequency","frequency":121500})", true, 121500},
      {R"({"command":"set_frequency","frequency":-1})", false, 0},
      {R"({"command":"set_frequency"})", false, 0},
      {R"({"command":"set_frequency","frequency":4294967296})", false, 0},
      {R"({"command":7})", false, 0},
      {"not json at all", false, 0},
      {"[1,2]", false, 0},
      {R"(ping {"command":"set_frequency","frequency":1})", false, 0},
      {R"(GetData{"command":"x"})", false, 0},
      {R"(SetFrequency:{"command":"set_frequency","frequency":1})", false, 0},
  };
  for (const auto& c : cases) {
    // A fresh state for each case, so a frequency stored by one cannot show up in the next.
    BridgeState state;
    state.commandSlot.set(c.text);
    state.commandPending.exchange(true);
    EXPECT_TRUE(commandMonitorStep(state)) << c.text;
    EXPECT_TRUE(state.responseReady.load()) << c.text;
    EXPECT_FALSE(state.commandPending.load()) << c.text;
    EXPECT_EQ(state.frequencyRequested.load(), c.frequencyStored) << c.text;
    EXPECT_EQ(state.requestedFrequency.load(), c.frequency) << c.text;
    EXPECT_EQ(state.responseSlot.get(), "{}") << "the monitor never writes the answer";
  }
}

TEST(CommandMonitor, WaitsWhileIdleOrUnanswered) {
  BridgeState state;
  EXPECT_FALSE(commandMonitorStep(state));  // nothing pending
  state.commandPending.exchange(true);
  state.responseReady.exchange(true);  // the last answer has not been sent yet
  EXPECT_FALSE(commandMonitorStep(state));
  // The command stays pending, so a later step can still take it.
  EXPECT_TRUE(state.commandPending.load());
}

}  // namespace
}  // namespace aerohub
