// The AI request queue (many producers, the collector taking each group whole) and the AI slots.
#include "manager/ai_requests.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace aerohub {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A queue starts closed and refuses ids until opened. Zero is an ordinary id and repeats are kept,
// so 7, 0, 7 comes back as pushed.
TEST(AiRequestQueue, IdsGoToAnOpenQueueAndAreTakenWholeInOrder) {
  AiRequestQueue queue;
  EXPECT_FALSE(queue.push(7)) << "no collector to take it";
  queue.open();
  EXPECT_TRUE(queue.push(7));
  EXPECT_TRUE(queue.push(0));
  EXPECT_TRUE(queue.push(7));
  EXPECT_EQ(queue.takeAll(), (std::vector<std::uint32_t>{7, 0, 7}));
  EXPECT_TRUE(queue.takeAll().empty());
  EXPECT_TRUE(queue.push(9));
  queue.close();
  EXPECT_TRUE(queue.takeAll().empty()) << "closing drops what waits";
  EXPECT_FALSE(queue.push(9));
}

TEST(AiRequestQueue, ConcurrentProducersLoseNothing) {
  AiRequestQueue queue;
  queue.open();
  constexpr std::uint32_t kPerProducer = 2000;
  std::vector<std::thread> producers;
  for (std::uint32_t p = 0; p < 2; ++p) {
    producers.emplace_back([&, p] {
      // Gives each producer its own range: 0 to 1999 for the first and 2000 to 3999 for the
      // second.
      for (std::uint32_t i = 0; i < kPerProducer; ++i) queue.push(p * kPerProducer + i);
    });
  }
  std::vector<std::uint32_t> taken;
  // Takes while the producers still push; the deadline turns a lost id into a failed size check
  // instead of an endless loop.
  for (const auto deadline = Clock::now() + 10s;
       taken.size() < std::size_t{2} * kPerProducer && Clock::now() < deadline;) {
    auto group = queue.takeAll();
    taken.insert(taken.end(), group.begin(), group.end());
  }
  // Joined before the assertion, because leaving the test with a joinable thread would end the
  // process.
  for (auto& t : producers) t.join();
  ASSERT_EQ(taken.size(), 2 * kPerProducer);
  // Each producer's ids arrive in the order it queued them.
  for (std::uint32_t p = 0; p < 2; ++p) {
    std::uint32_t expected = p * kPerProducer;
    for (auto id : taken) {
      // The division recovers the producer: 2003 / 2000 is 1. Ids of the two may interleave, so
      // only the order within one producer is checked.
      if (id / kPerProducer == p) {
        EXPECT_EQ(id, expected++);
      }
    }
  }
}

TEST(AiRequestSlots, LowestFreeSlotAndZeroIsAnId) {
  AiRequestSlots slots;
  EXPECT_EQ(slots.claim(0), 0U) << "the user's aircraft";
  EXPECT_EQ(slots.claim(42), 1U) << "slot 0 is taken although it holds 0";
  EXPECT_EQ(slots.release(0), 0U);
  EXPECT_EQ(slots.release(0), std::nullopt) << "freed once";
  EXPECT_EQ(slots.claim(5), 0U);
  EXPECT_EQ(slots.release(250), std::nullopt);
  EXPECT_EQ(slots.release(4294967295U), std::nullopt);
  // Slots 0 and 1 hold 5 and 42, so each id from 2 lands in the slot of its own number. Id 42 is
  // claimed a second time here and gets slot 42 as well.
  for (std::uint32_t i = 2; i < AiRequestSlots::kCount; ++i) ASSERT_EQ(slots.claim(i), i);
  EXPECT_EQ(slots.claim(1), std::nullopt) << "all 250 taken";
  EXPECT_EQ(slots.objectIds()[1], 42U);
  slots.clear();
  EXPECT_EQ(slots.objectIds(), std::vector<std::uint32_t>(250, 0));
  EXPECT_EQ(slots.claim(3), 0U);
}

}  // namespace
}  // namespace aerohub
