#include "manager/client_registry.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace aerohub {
namespace {

class RecordingSender : public ClientSender {
 public:
  explicit RecordingSender(std::function<void()> onSend = {}) : onSend_(std::move(onSend)) {}
  void send(Payload text) override {
    received.push_back(std::move(text));
    if (onSend_) onSend_();
  }
  std::vector<Payload> received;

 private:
  std::function<void()> onSend_;
};

TEST(ClientRegistryTest, ABroadcastSharesOneTextAndSendsOutsideTheLock) {
  ClientRegistry registry;
  auto a = std::make_shared<RecordingSender>();
  // A sender that reaches back into the registry, as a closing connection does: this would
  // deadlock if the registry were still locked while it sends.
  auto leaving = std::make_shared<RecordingSender>([&registry] { registry.remove("leaving"); });
  registry.add({"a", a});
  registry.add({"leaving", leaving});
  registry.add({"no sender", nullptr});
  registry.broadcast("first");
  ASSERT_EQ(a->received.size(), 1U);
  ASSERT_EQ(leaving->received.size(), 1U);
  EXPECT_EQ(a->received[0], leaving->received[0]) << "one payload for every client";
  EXPECT_EQ(*a->received[0], "first");
  EXPECT_EQ(registry.size(), 2U);
  registry.broadcast("second");
  EXPECT_EQ(a->received.size(), 2U);
  EXPECT_EQ(leaving->received.size(), 1U) << "a removed client gets nothing more";
}

}  // namespace
}  // namespace aerohub
