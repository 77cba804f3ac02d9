/*
 * Drives commandMonitorStep by hand against a fresh CommandRelay: one step takes the submitted
 * text, the next finds nothing, and the relay stays busy because nobody has collected the answer.
 */
#include "manager/util_monitor.h"

#include <gtest/gtest.h>

#include "support/log_capture.h"

namespace aerohub {
namespace {

// Whatever is pending, the monitor completes it so that the next one can be taken; only texts of
// other commands go unlogged.
TEST(CommandMonitor, CompletesEveryPendingCommand) {
  struct Case {
    const char* text;
    // Whether the debug line quoting the text is expected. Malformed JSON and a command of the
    // wrong type are still logged; texts that open with another command's word, such as ping, are
    // not.
    bool logged;
  };
  const Case cases[] = {
      {R"({"command":"refresh"})", true},
      {R"({"command":"set_frequency","frequency":121500})", true},
      {R"({"command":"set_frequency","frequency":-1})", true},
      {R"({"command":7})", true},
      {"not json at all", true},
      {"[1,2]", true},
      {R"(ping {"command":"set_frequency","frequency":1})", false},
      {R"(GetData{"command":"x"})", false},
      {R"(SetFrequency:{"command":"set_frequency","frequency":1})", false},
  };
  for (const auto& c : cases) {
    // A new capture and relay per case, since the relay ends the case busy and an earlier log line
    // must not count.
    testing::LogCapture log;
    CommandRelay relay;
    ASSERT_TRUE(relay.submit(c.text));
    EXPECT_TRUE(commandMonitorStep(relay)) << c.text;
    EXPECT_FALSE(commandMonitorStep(relay)) << "taken once: " << c.text;
    EXPECT_EQ(log.contains(std::string("debug DbMonitor, command is: ") + c.text), c.logged) << c.text;
    EXPECT_TRUE(relay.busy()) << "completed, its answer not yet collected: " << c.text;
  }
}

TEST(CommandMonitor, HasNothingToDoWhileIdle) {
  CommandRelay relay;
  EXPECT_FALSE(commandMonitorStep(relay));
  EXPECT_FALSE(relay.busy());
}

}  // namespace
}  // namespace aerohub
