#include "manager/microphone_monitor.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "input/scripted_key_source.h"
#include "input/virtual_keys.h"

namespace aerohub {
namespace {

using namespace std::chrono_literals;

const std::string kOn = R"({"response":"MicState", "payload": {"microphone_state":"on"}})";
const std::string kOff = R"({"response":"MicState", "payload": {"microphone_state":"off"}})";
const std::string kToggleOnTop = R"({"response":"ToggleOnTop"})";
const std::string kFirstButton = R"({"response":"FirstButton"})";

constexpr std::uint32_t kKeyA = vk::kLetterA;
constexpr std::uint32_t kKeyB = vk::kLetterA + 1;
constexpr std::uint32_t kF5 = vk::kF1 + 4;
constexpr std::uint32_t kF6 = vk::kF1 + 5;
constexpr std::uint32_t kRightControl = vk::kRightControl;

using Texts = std::vector<std::string>;

class RecordingSender : public ClientSender {
 public:
  void send(Payload text) override { texts.push_back(*text); }
  Texts take() { return std::exchange(texts, {}); }
  Texts texts;
};

class MicrophoneMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("microphone_monitor_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    configPath_ = folder_ / "config.json";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::shared_ptr<RecordingSender> connect(const std::string& id) {
    auto sender = std::make_shared<RecordingSender>();
    registry_.add(ClientEntry{id, sender});
    return sender;
  }

  void writeConfig(const std::string& bindings) {
    std::ofstream(configPath_) << R"({"sim_port":57700,"key_bindings":)" << bindings << "}";
  }

  // The monitor starts "now"; its hotkey timers with it.
  void start(std::array<std::uint32_t, 5> bindings) {
    monitor_ = makeMonitorState(configPath_, bindings, now_);
  }

  // One cycle after the real pause of 10 ms.
  void cycle(int count = 1) {
    for (int i = 0; i < count; ++i) {
      now_ += 10ms;
      runMonitorCycle(monitor_, context_);
    }
  }
  void cycleAt(MonitorClock::time_point at) {
    now_ = at;
    runMonitorCycle(monitor_, context_);
  }

  std::filesystem::path folder_;
  std::filesystem::path configPath_;
  ScriptedKeySource keys_;
  ClientRegistry registry_;
  BridgeState bridge_;
  MonitorClock::time_point now_ = MonitorClock::time_point{} + 1000h;
  MonitorContext context_{keys_, registry_, bridge_, [this] { return now_; }};
  MonitorState monitor_;
};

TEST_F(MicrophoneMonitorTest, EachPushToTalkKeySendsOneOnPerHoldAndOneOffOnRelease) {
  for (std::size_t index : {0U, 1U}) {
    SCOPED_TRACE(index);
    auto client = connect("c" + std::to_string(index));
    std::array<std::uint32_t, 5> bindings{};
    bindings[index] = kRightControl;
    start(bindings);

    keys_.press(kRightControl);
    cycle(300);  // three seconds held
    EXPECT_EQ(client->take(), Texts{kOn});
    EXPECT_TRUE(monitor_.microphoneOn);

    keys_.release(kRightControl);
    cycle(300);
    EXPECT_EQ(client->take(), Texts{kOff});
    EXPECT_FALSE(monitor_.microphoneOn);
    EXPECT_FALSE(monitor_.heldKey);

    keys_.press(kRightControl);
    cycle();
    keys_.release(kRightControl);
    cycle();
    EXPECT_EQ(client->take(), (Texts{kOn, kOff}));
    registry_.remove("c" + std::to_string(index));
  }
}

TEST_F(MicrophoneMonitorTest, WithBothPushToTalkKeysHeldTheFirstIsWatchedThenTheSecondTakesOver) {
  auto client = connect("c");
  start({kKeyA, kKeyB, 0, 0, 0});
  keys_.press(kKeyA);
  keys_.press(kKeyB);

  cycle();
  EXPECT_EQ(client->take(), Texts{kOn});
  EXPECT_EQ(keys_.takeQueries(), std::vector<std::uint32_t>{kKeyA});  // the second is not even asked
  EXPECT_EQ(monitor_.heldKey, kKeyA);

  cycle(5);
  EXPECT_EQ(keys_.takeQueries(), std::vector<std::uint32_t>(5, kKeyA));
  EXPECT_TRUE(client->take().empty());

  keys_.release(kKeyA);
  cycle();
  EXPECT_EQ(client->take(), Texts{kOff});
  EXPECT_EQ(keys_.takeQueries(), std::vector<std::uint32_t>{kKeyA});  // the cycle ends at the release

  cycle();
  EXPECT_EQ(client->take(), Texts{kOn});
  EXPECT_EQ(monitor_.heldKey, kKeyB);

  keys_.release(kKeyB);
  cycle();
  EXPECT_EQ(client->take(), Texts{kOff});
}

TEST_F(MicrophoneMonitorTest, HotkeysAreNotLookedAtWhileTalking) {
  auto client = connect("c");
  start({kKeyA, 0, kF5, kF6, kKeyB});
  cycle(200);  // past the quiet first second
  keys_.takeQueries();

  keys_.press(kKeyA);
  cycle();
  keys_.press(kF5);
  keys_.press(kF6);
  cycle(200);
  EXPECT_EQ(client->take(), Texts{kOn});
  EXPECT_EQ(keys_.takeQueries(), std::vector<std::uint32_t>(201, kKeyA));

  keys_.release(kKeyA);
  cycle();
  EXPECT_EQ(client->take(), Texts{kOff});
  cycle();
  EXPECT_EQ(client->take(), (Texts{kToggleOnTop, kFirstButton}));
}

TEST_F(MicrophoneMonitorTest, EveryBoundKeyIsQueriedInOrderAndTheFifthDoesNothing) {
  auto client = connect("c");
  start({kKeyA, 0, kF5, kF6, kKeyB});
  keys_.press(kKeyB);
  cycle(300);
  EXPECT_TRUE(client->take().empty());
  cycle();
  EXPECT_EQ(keys_.takeQueries().size(), 301U * 4);
  cycle();
  EXPECT_EQ(keys_.takeQueries(), (std::vector<std::uint32_t>{kKeyA, kF5, kF6, kKeyB}));
}

TEST_F(MicrophoneMonitorTest, AHotkeyNeedsStrictlyMoreThanOneSecondSinceItLastFired) {
  auto client = connect("c");
  const auto started = now_;
  start({0, 0, kF5, 0, 0});
  keys_.press(kF5);

  cycle(99);  // the first second after start is quiet
  cycleAt(started + 1s);
  EXPECT_TRUE(client->take().empty());
  cycleAt(started + 1s + 1ns);
  EXPECT_EQ(client->take(), Texts{kToggleOnTop});

  // Held on: again each time more than a second has passed since the previous one.
  const auto fired = now_;
  cycleAt(fired + 500ms);
  cycleAt(fired + 1s);
  EXPECT_TRUE(client->take().empty());
  cycleAt(fired + 1s + 1ns);
  EXPECT_EQ(client->take(), Texts{kToggleOnTop});

  // Released and pressed again long after: at once.
  keys_.release(kF5);
  cycleAt(fired + 5s);
  keys_.press(kF5);
  cycleAt(fired + 5s + 10ms);
  EXPECT_EQ(client->take(), Texts{kToggleOnTop});
}

TEST_F(MicrophoneMonitorTest, TheTwoHotkeysHaveIndependentTimers) {
  auto client = connect("c");
  const auto started = now_;
  start({0, 0, kF5, kF6, 0});

  keys_.press(kF5);
  keys_.press(kF6);
  cycleAt(started + 1500ms);
  EXPECT_EQ(client->take(), (Texts{kToggleOnTop, kFirstButton}));

  keys_.release(kF6);
  cycleAt(started + 2600ms);
  EXPECT_EQ(client->take(), Texts{kToggleOnTop});

  // FirstButton last fired at 1.5 s, ToggleOnTop at 2.6 s.
  keys_.press(kF6);
  cycleAt(started + 3000ms);
  EXPECT_EQ(client->take(), Texts{kFirstButton});
}

TEST_F(MicrophoneMonitorTest, WithNothingBoundNothingIsQueriedOrSent) {
  auto client = connect("c");
  start({0, 0, 0, 0, 0});
  for (std::uint32_t key : {0U, kKeyA, kF5, kRightControl}) keys_.press(key);
  cycle(500);
  EXPECT_TRUE(client->take().empty());
  EXPECT_TRUE(keys_.takeQueries().empty());
}

TEST_F(MicrophoneMonitorTest, WithoutClientsThePressStillChangesStateAndALaterClientHearsTheRelease) {
  start({kKeyA, 0, kF5, 0, 0});
  cycle(200);
  keys_.press(kKeyA);
  cycle();
  EXPECT_TRUE(monitor_.microphoneOn);
  EXPECT_TRUE(monitor_.heldKey);

  auto client = connect("late");
  cycle(10);
  EXPECT_TRUE(client->take().empty());  // "on" is not repeated for a newcomer
  keys_.release(kKeyA);
  cycle();
  EXPECT_EQ(client->take(), Texts{kOff});
}

TEST_F(MicrophoneMonitorTest, EveryClientWithASenderGetsEachMessage) {
  auto first = connect("a");
  auto second = connect("b");
  registry_.add(ClientEntry{"closed", nullptr});
  start({kKeyA, 0, 0, 0, 0});
  keys_.press(kKeyA);
  cycle();
  keys_.release(kKeyA);
  cycle();
  EXPECT_EQ(first->take(), (Texts{kOn, kOff}));
  EXPECT_EQ(second->take(), (Texts{kOn, kOff}));
}

TEST_F(MicrophoneMonitorTest, ReloadReplacesTheBindingsOnceForAnyNumberOfRequests) {
  auto client = connect("c");
  start({kKeyA, 0, 0, 0, 0});
  writeConfig("[66,0,0,0,0]");  // B
  bridge_.keyBindingsReloadRequested = true;
  bridge_.keyBindingsReloadRequested = true;
  cycle();
  EXPECT_FALSE(bridge_.keyBindingsReloadRequested);
  EXPECT_EQ(monitor_.keyBindings, (std::array<std::uint32_t, 5>{kKeyB, 0, 0, 0, 0}));

  // Without a request the file is not read again.
  writeConfig("[65,0,0,0,0]");
  keys_.press(kKeyA);
  cycle(5);
  EXPECT_TRUE(client->take().empty());
  keys_.press(kKeyB);
  cycle();
  EXPECT_EQ(client->take(), Texts{kOn});
}

TEST_F(MicrophoneMonitorTest, ReloadWhileTalkingKeepsTheMicrophoneOnUntilTheHeldKeyIsReleased) {
  auto client = connect("c");
  start({kKeyA, 0, 0, 0, 0});
  keys_.press(kKeyA);
  cycle();
  EXPECT_EQ(client->take(), Texts{kOn});

  writeConfig("[66,0,0,0,0]");  // A is no longer bound
  bridge_.keyBindingsReloadRequested = true;
  cycle(50);
  EXPECT_TRUE(client->take().empty());
  EXPECT_TRUE(monitor_.microphoneOn);
  EXPECT_EQ(monitor_.heldKey, kKeyA);

  keys_.press(kKeyB);
  cycle(5);
  EXPECT_TRUE(client->take().empty());
  keys_.release(kKeyA);
  cycle();
  EXPECT_EQ(client->take(), Texts{kOff});
  cycle();
  EXPECT_EQ(client->take(), Texts{kOn});
  EXPECT_EQ(monitor_.heldKey, kKeyB);
}

struct BadReload {
  const char* name;
  const char* content;  // nullptr: no file at all
};

void PrintTo(const BadReload& c, std::ostream* os) {
  *os << c.name;
}

class MicrophoneMonitorReloadFailure : public MicrophoneMonitorTest,
                                       public ::testing::WithParamInterface<BadReload> {};

TEST_P(MicrophoneMonitorReloadFailure, EndsTheBridgeThroughTheFatalErrorHandler) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  start({kKeyA, 0, 0, 0, 0});
  if (GetParam().content != nullptr) std::ofstream(configPath_) << GetParam().content;
  bridge_.keyBindingsReloadRequested = true;
  EXPECT_EXIT(
      {
        spdlog::set_default_logger(spdlog::stderr_logger_mt("death"));
        cycle();
      },
      ::testing::ExitedWithCode(255), "Panic error: push-to-talk monitor: cannot reload key bindings");
}

INSTANTIATE_TEST_SUITE_P(Files, MicrophoneMonitorReloadFailure,
                         ::testing::Values(BadReload{"missing", nullptr},
                                           BadReload{"four_bindings",
                                                     R"({"sim_port":1,"key_bindings":[1,2,3,4]})"},
                                           BadReload{"not_json", "key_bindings=65"}),
                         [](const auto& testParam) { return std::string(testParam.param.name); });

}  // namespace
}  // namespace aerohub
