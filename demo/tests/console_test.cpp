#include "console.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace demo {
namespace {

TEST(Console, AVariableSetHereIsSeenByEveryReaderOfTheEnvironment) {
  // Values with spaces, '=' and UTF-8, as a simulator address or folder name may carry.
  for (const std::string value : {"127.0.0.1:50301", "a=b c", "Zoë"}) {
    setEnvironment("CORVANE_DEMO_CONSOLE_TEST", value);
    const char* read = std::getenv("CORVANE_DEMO_CONSOLE_TEST");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read, value);
  }
}

#ifndef _WIN32
TEST(Console, TheFirstSignalAsksForAStopAndNamesIt) {
  installStopHandlers();
  EXPECT_FALSE(stopRequested());
  std::raise(SIGTERM);
  EXPECT_TRUE(stopRequested());
  EXPECT_EQ(stopName(), "SIGTERM");
  // The handler is spent: the same signal again would now end the process, as the user wants.
  struct sigaction current {};
  sigaction(SIGTERM, nullptr, &current);
  EXPECT_EQ(current.sa_handler, SIG_DFL);
  signal(SIGINT, SIG_DFL);
}
#endif

}  // namespace
}  // namespace demo
