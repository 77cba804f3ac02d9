// The facility requests: the airport asked for, the traffic queue, the ready message.
#include "manager/facility_requests.h"

#include <gtest/gtest.h>

#include <thread>

namespace aerohub {
namespace {

TEST(FacilityRequests, TrafficGoesOutOneAtATimeNewestFirst) {
  FacilityRequests r;
  EXPECT_FALSE(r.take(false)) << "nothing asked for";
  r.requestAirport("KSEA");
  EXPECT_FALSE(r.trafficModeSelected());
  r.requestTraffic("EGLL");
  r.requestTraffic("LFPG");
  EXPECT_TRUE(r.trafficModeSelected());
  auto first = r.take(false);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->traffic);
  EXPECT_EQ(first->icao, "LFPG");
  EXPECT_FALSE(r.take(true)) << "one pending flag for all of them";
  r.resumeTrafficQueue();  // its reply came
  // While a traffic request is in flight, a pending request asks for the stored airport.
  auto second = r.take(true);
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->traffic);
  EXPECT_EQ(second->icao, "KSEA");
  r.resumeTrafficQueue();
  auto third = r.take(false);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->icao, "EGLL");
  r.resumeTrafficQueue();
  EXPECT_FALSE(r.take(false)) << "queue empty: nothing more";
}

TEST(FacilityRequests, TheReadyMessageIsDeliveredOnce) {
  FacilityRequests r;
  EXPECT_FALSE(r.takeReadyMessage());
  r.announceReady("FacilitiesDataReady");
  EXPECT_EQ(r.takeReadyMessage(), "FacilitiesDataReady");
  EXPECT_FALSE(r.takeReadyMessage());
}

TEST(FacilityRequests, AnAirportAskedForDuringAPassIsNotLost) {
  FacilityRequests r;
  std::atomic<bool> done{false};
  std::thread client([&] {
    for (int i = 0; i < 2000; ++i) r.requestAirport("K" + std::to_string(i));
    done = true;
  });
  std::string last;
  while (!done) {
    if (auto next = r.take(false)) last = next->icao;
  }
  client.join();
  if (auto next = r.take(false)) last = next->icao;
  EXPECT_EQ(last, "K1999") << "the last airport asked for is always requested";
}

}  // namespace
}  // namespace aerohub
