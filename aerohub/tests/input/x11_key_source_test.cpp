/*
 * Checks that an X11 key source reports exactly the keys and buttons held on a real X server, and
 * that it copes with a changed mapping, a lost server and a missing display. An injector presses
 * input on a private virtual server, and the source, on its own connection to the same display, is
 * asked by virtual-key code what is down. Most tests share one server for the suite, so whatever
 * they press has to be released again. The lifetime test runs its own server because it stops it,
 * and the tests of the environment lookup swap the process-wide logger and DISPLAY for their
 * duration.
 */
#include "input/x11_key_source.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <cstdlib>

#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "input/virtual_keys.h"
#include "x_injector.h"
#include "xvfb_server.h"

namespace aerohub {
namespace {

using aerohub::testing::XInjector;
using aerohub::testing::XvfbServer;
using namespace std::chrono_literals;

// A source that reads the key after a mapping change must settle within a few queries.
bool becomes(X11KeySource& source, std::uint32_t virtualKey, bool wanted) {
  // Queries before it sleeps, so a source that has already settled costs no delay; 200 tries 10 ms
  // apart give up after about two seconds.
  for (int i = 0; i < 200; ++i) {
    if (source.isKeyDown(virtualKey) == wanted) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// The server is started once for the suite, while each test gets a fresh source and injector. Key
// state lives in the server, so a key left down would still be down for the next test.
class X11KeySourceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { xvfb = std::make_unique<XvfbServer>(); }
  static void TearDownTestSuite() { xvfb.reset(); }

  void SetUp() override {
    source_ = X11KeySource::open(xvfb->display());
    // A fatal failure here makes the framework skip the test body, so the tests can use source_
    // without checking it.
    ASSERT_NE(source_, nullptr);
    injector_ = std::make_unique<XInjector>(xvfb->display());
  }

  static std::unique_ptr<XvfbServer> xvfb;
  std::unique_ptr<X11KeySource> source_;
  std::unique_ptr<XInjector> injector_;
};
std::unique_ptr<XvfbServer> X11KeySourceTest::xvfb;

// One row of the table: what to press, the code that must follow it and codes that must not. A
// nonzero pressed selects the key path and button is ignored.
struct KeyCase {
  const char* name;
  std::uint32_t virtualKey;
  unsigned long pressed;  // a key symbol; 0 when a button is pressed instead
  unsigned button;
  std::vector<std::uint32_t> staysUp;  // codes that must not follow this key
};

// Letters, digits and function keys are offsets from the first of their run, so kLetterA + 25 is Z
// and kF1 + 11 is F12. X numbers the middle button 2 and the right one 3, and the side buttons
// come as 8 and 9 because 4 to 7 are the wheel by convention.
const KeyCase kKeyCases[] = {
    KeyCase{"letter_a", vk::kLetterA, XK_a, 0, {vk::kLetterA + 1, vk::kNumpad0 + 1}},
    KeyCase{"letter_z", vk::kLetterA + 25, XK_z, 0, {vk::kLetterA}},
    KeyCase{"digit_0", vk::kDigit0, XK_0, 0, {vk::kNumpad0, vk::kDigit0 + 1}},
    KeyCase{"digit_9", vk::kDigit0 + 9, XK_9, 0, {vk::kNumpad0 + 9}},
    KeyCase{"f1", vk::kF1, XK_F1, 0, {vk::kF1 + 1}},
    KeyCase{"f12", vk::kF1 + 11, XK_F12, 0, {vk::kF1 + 10}},
    KeyCase{"space", vk::kSpace, XK_space, 0, {}},
    KeyCase{"tab", vk::kTab, XK_Tab, 0, {}},
    KeyCase{"left_shift", vk::kLeftShift, XK_Shift_L, 0, {vk::kRightShift, vk::kLeftControl}},
    KeyCase{"right_shift", vk::kRightShift, XK_Shift_R, 0, {vk::kLeftShift}},
    KeyCase{"shift_from_left", vk::kShift, XK_Shift_L, 0, {vk::kControl}},
    KeyCase{"shift_from_right", vk::kShift, XK_Shift_R, 0, {}},
    KeyCase{"left_control", vk::kLeftControl, XK_Control_L, 0, {vk::kRightControl}},
    KeyCase{"right_control", vk::kRightControl, XK_Control_R, 0, {vk::kLeftControl}},
    KeyCase{"control_from_right", vk::kControl, XK_Control_R, 0, {}},
    KeyCase{"left_alt", vk::kLeftMenu, XK_Alt_L, 0, {vk::kRightMenu}},
    KeyCase{"right_alt", vk::kRightMenu, XK_Alt_R, 0, {vk::kLeftMenu}},
    KeyCase{"alt_from_left", vk::kMenu, XK_Alt_L, 0, {}},
    KeyCase{"left_win", vk::kLeftWin, XK_Super_L, 0, {vk::kRightWin}},
    KeyCase{"numpad_0", vk::kNumpad0, XK_KP_0, 0, {vk::kDigit0, vk::kInsert}},
    KeyCase{"numpad_7", vk::kNumpad0 + 7, XK_KP_7, 0, {vk::kDigit0 + 7, vk::kHome}},
    KeyCase{"numpad_add", vk::kAdd, XK_KP_Add, 0, {vk::kOemPlus}},
    KeyCase{"numpad_multiply", vk::kMultiply, XK_KP_Multiply, 0, {}},
    KeyCase{"numpad_decimal", vk::kDecimal, XK_KP_Decimal, 0, {vk::kOemPeriod, vk::kDelete}},
    // The standard keypad's point key, found by its first symbol: KP_Decimal is its Num Lock level.
    KeyCase{"numpad_point_key", vk::kDecimal, XK_KP_Delete, 0, {vk::kOemPeriod, vk::kDelete}},
    KeyCase{"numpad_enter_is_return", vk::kReturn, XK_KP_Enter, 0, {}},
    KeyCase{"insert_is_not_numpad_0", vk::kInsert, XK_Insert, 0, {vk::kNumpad0}},
    // '<' is also the shifted comma; the ISO key is the one whose first symbol it is.
    KeyCase{"iso_key", vk::kOem102, XK_less, 0, {vk::kOemComma}},
    KeyCase{"comma", vk::kOemComma, XK_comma, 0, {vk::kOem102}},
    KeyCase{"left_button", vk::kLeftButton, 0, 1, {vk::kRightButton, vk::kMiddleButton}},
    KeyCase{"right_button", vk::kRightButton, 0, 3, {vk::kLeftButton}},
    KeyCase{"middle_button", vk::kMiddleButton, 0, 2, {}},
    KeyCase{"side_button_1", vk::kXButton1, 0, 8, {vk::kXButton2}},
    KeyCase{"side_button_2", vk::kXButton2, 0, 9, {vk::kXButton1}},
};

TEST_F(X11KeySourceTest, ReadsEachHeldKeyOrButtonAndNoOther) {
  for (const auto& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    auto press = [&](bool down) {
      if (c.pressed != 0) {
        injector_->key(c.pressed, down);
      } else {
        injector_->button(c.button, down);
      }
    };
    // Also catches a key left down by an earlier row: kShift would already read as down in
    // shift_from_left if right_shift had not released its key.
    EXPECT_FALSE(source_->isKeyDown(c.virtualKey));
    press(true);
    EXPECT_TRUE(source_->isKeyDown(c.virtualKey));
    // Checked while the key is still held; after the release these would pass for any source.
    for (auto other : c.staysUp) EXPECT_FALSE(source_->isKeyDown(other)) << "code " << other;
    press(false);
    EXPECT_FALSE(source_->isKeyDown(c.virtualKey));
  }
}

TEST_F(X11KeySourceTest, CodesOutsideTheVirtualKeyRangeNeverReadAsDown) {
  injector_->key(XK_a, true);
  // Proves that a key is seen as held, so the false results below cannot come from a source that
  // sees nothing.
  ASSERT_TRUE(source_->isKeyDown(vk::kLetterA));
  // 0x141 is 0x41, the virtual-key code of A, plus 0x100: a lookup that kept only the low eight
  // bits would find the held key.
  for (std::uint32_t code : {0U, 0x07U, 0xFFU, 0x100U, 0x141U, 0x1FFFFU, 0xFFFFFFFFU}) {
    EXPECT_FALSE(source_->isKeyDown(code)) << code;
  }
  injector_->key(XK_a, false);
}

// A keyboard-layout switch moves symbols between key codes; a held key is then read under its new
// symbol.
TEST_F(X11KeySourceTest, FollowsAChangedKeyboardMapping) {
  // The test presses and releases by key code, because XK_a stops leading to this key once its
  // symbols are replaced.
  const unsigned code = injector_->keyCode(XK_a);
  ASSERT_NE(code, 0U);
  const auto original = injector_->symbols(code);
  ASSERT_FALSE(original.empty());

  injector_->keyCodeEvent(code, true);
  ASSERT_TRUE(source_->isKeyDown(vk::kLetterA));

  // As long as the original list, so every column is overwritten; zero means no symbol, which
  // leaves F20 in the first column as the key's only meaning.
  std::vector<unsigned long> moved(original.size(), 0);
  moved[0] = XK_F20;
  injector_->setSymbols(code, moved);
  EXPECT_TRUE(becomes(*source_, vk::kLetterA, false));
  // F20 is kF1 + 19. No polling is needed, since A reading as up shows that the new mapping is
  // already in use.
  EXPECT_TRUE(source_->isKeyDown(vk::kF1 + 19));

  injector_->setSymbols(code, original);
  // The key was never released, so A must read as down again from the restored mapping alone,
  // without a new press.
  EXPECT_TRUE(becomes(*source_, vk::kLetterA, true));
  injector_->keyCodeEvent(code, false);
  EXPECT_FALSE(source_->isKeyDown(vk::kLetterA));
}

// Xlib's default reaction to a lost server is to end the process; the bridge must outlive it.
TEST(X11KeySourceLifetime, ALostDisplayReadsAsUpAndIsPickedUpAgainWhenItReturns) {
  auto server = std::make_unique<XvfbServer>();
  // Kept before the server goes, because the replacement must come up on the same display number
  // for the source to find it.
  const int number = server->number();
  auto source = X11KeySource::open(server->display(), 0ms);
  ASSERT_NE(source, nullptr);
  {
    // Scoped so that the injector is gone before the server stops and only the source has to live
    // through the loss.
    XInjector injector(server->display());
    injector.key(XK_space, true);
    ASSERT_TRUE(source->isKeyDown(vk::kSpace));
  }

  // Space is still held at this point, so reading it as up can only come from the lost display.
  // The repeated reads cover the one that meets the loss and those after it.
  server.reset();
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(source->isKeyDown(vk::kSpace));

  server = std::make_unique<XvfbServer>(number);
  XInjector injector(server->display());
  // The new server starts with no key down, so space is pressed again. The very next read must see
  // it, without polling.
  injector.key(XK_space, true);
  EXPECT_TRUE(source->isKeyDown(vk::kSpace));
  injector.key(XK_space, false);
  EXPECT_FALSE(source->isKeyDown(vk::kSpace));
}

TEST(X11KeySourceLifetime, NoDisplayAnsweringGivesNoSource) {
  EXPECT_EQ(X11KeySource::open(":999999"), nullptr);
}

// Replaces spdlog's default logger with one that writes to a string, and puts the old one back at
// the end. The pattern starts each line with the level name, which is what lets a test count
// "warning". The destructor body runs before lines_ is destroyed, so the default logger no longer
// writes to the stream by then.
class CapturedLog {
 public:
  CapturedLog() : previous_(spdlog::default_logger()) {
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(lines_);
    sink->set_pattern("%l %v");
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("captured", sink));
  }
  ~CapturedLog() { spdlog::set_default_logger(previous_); }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;
  std::string text() const { return lines_.str(); }

 private:
  std::shared_ptr<spdlog::logger> previous_;
  std::ostringstream lines_;
};

// Sets DISPLAY, or removes it for a null value, and restores it on destruction. An empty saved_
// means it was not set before, which differs from set but empty. The old value is copied first,
// since changing the environment can invalidate the pointer from getenv.
class ScopedDisplayVariable {
 public:
  explicit ScopedDisplayVariable(const char* value) {
    if (const char* old = std::getenv("DISPLAY")) saved_ = old;
    if (value == nullptr) {
      unsetenv("DISPLAY");
    } else {
      setenv("DISPLAY", value, 1);
    }
  }
  ~ScopedDisplayVariable() {
    if (saved_) {
      setenv("DISPLAY", saved_->c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
  }
  ScopedDisplayVariable(const ScopedDisplayVariable&) = delete;
  ScopedDisplayVariable& operator=(const ScopedDisplayVariable&) = delete;

 private:
  std::optional<std::string> saved_;
};

std::size_t count(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  // Moves on by one character after a match, so overlapping matches count: "aa" is found twice in
  // "aaa", at 0 and 1.
  for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

TEST(OpenKeyStateSource, WithoutADisplayNoKeyIsEverDownAndThatIsLoggedOnce) {
  // The cast gives all three elements one type; a bare nullptr beside string literals would not
  // let the list's type be deduced.
  for (const char* display : {static_cast<const char*>(nullptr), "", ":999999"}) {
    SCOPED_TRACE(display == nullptr ? "unset" : display);
    CapturedLog log;
    ScopedDisplayVariable variable(display);
    auto source = openKeyStateSource();
    ASSERT_NE(source, nullptr);
    // Runs before the log is counted, so a warning repeated on each read would push the count
    // above one.
    for (std::uint32_t code = 0; code < 0x200; ++code) EXPECT_FALSE(source->isKeyDown(code));
    EXPECT_EQ(count(log.text(), "warning"), 1U) << log.text();
    EXPECT_EQ(count(log.text(), "will never read as pressed"), 1U) << log.text();
  }
}

TEST_F(X11KeySourceTest, OpenKeyStateSourceUsesTheDisplayNamedByTheEnvironment) {
  CapturedLog log;
  // Must be in place before openKeyStateSource runs, which is told no display name and has to take
  // it from the environment.
  ScopedDisplayVariable variable(xvfb->display().c_str());
  auto source = openKeyStateSource();
  injector_->key(XK_F5, true);
  EXPECT_TRUE(source->isKeyDown(vk::kF1 + 4));
  injector_->key(XK_F5, false);
  EXPECT_FALSE(source->isKeyDown(vk::kF1 + 4));
  EXPECT_EQ(count(log.text(), "warning"), 0U) << log.text();
}

}  // namespace
}  // namespace aerohub
