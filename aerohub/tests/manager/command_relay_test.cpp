// The command relay between WebSocket tasks and the command monitor, on real executors.
#include <gtest/gtest.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/use_future.hpp>

#include <future>
#include <thread>

#include "manager/command_relay.h"

namespace aerohub {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Runs an io_context on `threads` threads for the life of the object.
class Runtime {
 public:
  // The work guard keeps run() from returning while nothing is queued. It is built from io_, so
  // io_ has to be declared before it.
  explicit Runtime(int threads) : work_(asio::make_work_guard(io_)) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { io_.run(); });
  }
  ~Runtime() {
    work_.reset();
    // Makes run() return even with timers or coroutines still pending; otherwise the joins would
    // wait for them, up to a full 10 s deadline.
    io_.stop();
    for (auto& t : threads_) t.join();
  }
  asio::io_context& io() { return io_; }

 private:
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::vector<std::thread> threads_;
};

// Waits for the relay's answer in a coroutine on a plain (not stranded) multi-threaded executor.
std::future<std::optional<std::string>> awaitAnswer(Runtime& rt, CommandRelay& relay, Clock::duration wait) {
  // The coroutine holds the relay by reference, so the relay must outlive it. The deadline counts
  // from when the coroutine starts running, not from this call.
  return asio::co_spawn(
      rt.io(),
      [&relay, wait]() -> asio::awaitable<std::optional<std::string>> {
        co_return co_await relay.awaitAnswer(Clock::now() + wait, asio::use_awaitable);
      },
      asio::use_future);
}

TEST(CommandRelay, TheWaiterResumesWhenTheMonitorCompletes) {
  Runtime rt(2);
  CommandRelay relay;
  ASSERT_TRUE(relay.submit(R"({"command":"a"})"));
  EXPECT_FALSE(relay.submit(R"({"command":"b"})")) << "one command at a time";
  const auto started = Clock::now();
  auto answer = awaitAnswer(rt, relay, 10s);
  std::thread monitor([&] {
    // Gives the waiter time to suspend first, so that completing has to wake it.
    std::this_thread::sleep_for(50ms);
    auto text = relay.take();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, R"({"command":"a"})");
    EXPECT_FALSE(relay.take()) << "taken once";
    relay.complete();
  });
  // The 5 s limit is shorter than the waiter's 10 s deadline, so a missed wake-up fails here.
  ASSERT_EQ(answer.wait_for(5s), std::future_status::ready);
  monitor.join();
  EXPECT_EQ(answer.get(), "{}") << "the first answer is the start value";
  EXPECT_LT(Clock::now() - started, 2s) << "woken by the completion, not by the deadline";
  EXPECT_FALSE(relay.busy());

  // Later answers are "no_data"; a completion that comes before the wait starts is kept for it.
  ASSERT_TRUE(relay.submit(R"({"command":"c"})"));
  ASSERT_TRUE(relay.take());
  relay.complete();
  EXPECT_EQ(awaitAnswer(rt, relay, 10s).get(), CommandRelay::kNoData);
}

TEST(CommandRelay, AnUntakenCommandIsWithdrawnAtTheDeadline) {
  Runtime rt(2);
  CommandRelay relay;
  ASSERT_TRUE(relay.submit(R"({"command":"a"})"));
  const auto started = Clock::now();
  // Nobody takes the command, so the wait must end empty, and the relay must be free as soon as it
  // has.
  EXPECT_EQ(awaitAnswer(rt, relay, 200ms).get(), std::nullopt);
  EXPECT_GE(Clock::now() - started, 200ms);
  EXPECT_FALSE(relay.busy());
  EXPECT_FALSE(relay.take()) << "the monitor never sees a withdrawn command";
  // The answer not given stays for the next command.
  ASSERT_TRUE(relay.submit(R"({"command":"b"})"));
  ASSERT_TRUE(relay.take());
  relay.complete();
  EXPECT_EQ(awaitAnswer(rt, relay, 5s).get(), "{}");
}

TEST(CommandRelay, ACommandTakenButNotCompletedByTheDeadlineKeepsTheRelayBusyUntilDone) {
  Runtime rt(1);
  CommandRelay relay;
  ASSERT_TRUE(relay.submit(R"({"command":"a"})"));
  ASSERT_TRUE(relay.take());
  // Here the monitor already has the command, so the deadline cannot withdraw it: the waiter gives
  // up, but the relay stays busy until complete() is called.
  EXPECT_EQ(awaitAnswer(rt, relay, 100ms).get(), std::nullopt);
  EXPECT_TRUE(relay.busy());
  EXPECT_FALSE(relay.submit(R"({"command":"b"})"));
  relay.complete();  // nobody waits for it any more
  EXPECT_FALSE(relay.busy());
  ASSERT_TRUE(relay.submit(R"({"command":"b"})"));
  ASSERT_TRUE(relay.take());
  relay.complete();
  // Still the start value "{}", since answers advance only when a waiter receives one.
  EXPECT_EQ(awaitAnswer(rt, relay, 5s).get(), "{}") << "the abandoned command used no answer";
}

TEST(CommandRelay, WaitingWithNothingSubmittedEndsAtOnce) {
  Runtime rt(1);
  CommandRelay relay;
  // Ready within 2 s although the deadline is 10 s away, so the wait ended because there was
  // nothing to wait for.
  EXPECT_EQ(awaitAnswer(rt, relay, 10s).wait_for(2s), std::future_status::ready);
}

// Many round trips between a waiting task and a monitor thread that completes at any moment; run
// under ThreadSanitizer too.
TEST(CommandRelay, RoundTripsAgainstARacingMonitor) {
  // Three threads run the coroutines while the monitor has its own, so a completion can land
  // before, during or after the start of a wait.
  Runtime rt(3);
  CommandRelay relay;
  std::atomic<bool> stop{false};
  std::thread monitor([&] {
    while (!stop) {
      if (relay.take()) {
        relay.complete();
      } else {
        std::this_thread::yield();
      }
    }
  });
  int answered = 0;
  for (int i = 0; i < 300; ++i) {
    // Submitted straight after the previous answer, so the relay must already be free when a
    // waiter gets its result.
    ASSERT_TRUE(relay.submit("{\"command\":\"" + std::to_string(i) + "\"}")) << i;
    auto answer = awaitAnswer(rt, relay, 5s).get();
    answered += answer.has_value();
    ASSERT_TRUE(answer) << i;
    // Only the first round gets the start value; the other 299 get the no-data answer.
    EXPECT_EQ(*answer, i == 0 ? "{}" : CommandRelay::kNoData);
  }
  stop = true;
  monitor.join();
  EXPECT_EQ(answered, 300);
}

// The turn travels out through the future, so whoever holds the result holds the turn. It ends
// when the Turn object is destroyed.
std::future<CommandRelay::Turn> takeTurn(Runtime& rt, CommandRelay& relay) {
  return asio::co_spawn(
      rt.io(),
      [&relay]() -> asio::awaitable<CommandRelay::Turn> {
        co_return co_await relay.awaitTurn(asio::use_awaitable);
      },
      asio::use_future);
}

TEST(CommandRelay, RelaysTakeTurnsOneAtATimeInOrderOfArrival) {
  Runtime rt(3);
  CommandRelay relay;
  auto first = takeTurn(rt, relay);
  ASSERT_EQ(first.wait_for(5s), std::future_status::ready);
  // Held in an optional so that the test can give the turn up at a chosen moment with reset().
  std::optional<CommandRelay::Turn> held(first.get());

  // One strand starts the waiters in this order; each holds its turn across a suspension.
  auto strand = asio::make_strand(rt.io());
  std::mutex m;
  std::vector<int> order;
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::vector<std::future<void>> done;
  done.reserve(4);
  for (int i = 0; i < 4; ++i) {
    done.push_back(asio::co_spawn(
        strand,
        [&, i]() -> asio::awaitable<void> {
          // A local of the coroutine, so the turn lasts across the timer wait below and ends when
          // the body does.
          const CommandRelay::Turn turn = co_await relay.awaitTurn(asio::use_awaitable);
          // fetch_add returns the count before the addition: 0 means nobody else was inside,
          // anything else means two turns overlapped.
          if (inside.fetch_add(1) != 0) overlapped = true;
          {
            std::lock_guard lock(m);
            order.push_back(i);
          }
          asio::steady_timer pause(rt.io(), 20ms);  // on the plain executor: others may run meanwhile
          co_await pause.async_wait(asio::use_awaitable);
          // Must come before the turn is released at the end of the body; otherwise the next
          // waiter could enter, see 1 and report a false overlap.
          inside.fetch_sub(1);
        },
        asio::use_future));
  }
  // Time for all four to reach the relay and queue up, and for a wrongly admitted one to show
  // itself in order.
  std::this_thread::sleep_for(100ms);
  {
    std::lock_guard lock(m);
    EXPECT_TRUE(order.empty()) << "nobody's turn while the first is held";
  }
  held.reset();
  for (auto& d : done) ASSERT_EQ(d.wait_for(5s), std::future_status::ready);
  // Read without the mutex, because the ready futures show that all four coroutines have finished.
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_FALSE(overlapped.load());
  EXPECT_EQ(takeTurn(rt, relay).wait_for(5s), std::future_status::ready) << "free again";
}

}  // namespace
}  // namespace aerohub
