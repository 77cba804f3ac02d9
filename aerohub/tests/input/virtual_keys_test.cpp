#include "input/virtual_keys.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace aerohub {
namespace {

// Four columns per code (group 1 and 2, levels 1 and 2), as a standard 105-key layout under the
// evdev rules reports them, with the codes that matter here and blanks in between.
constexpr unsigned long kNoSymbol = 0;  // X.h's name; its other macros clash with the test framework
constexpr int kMinCode = 8;
constexpr int kPerCode = 4;

std::vector<unsigned long> standardKeyboard() {
  std::vector<unsigned long> table(static_cast<std::size_t>(256 - kMinCode) * kPerCode, kNoSymbol);
  auto key = [&](int code, std::array<unsigned long, kPerCode> symbols) {
    for (int column = 0; column < kPerCode; ++column)
      table[(code - kMinCode) * kPerCode + column] = symbols[column];
  };
  key(38, {XK_a, XK_A, XK_a, XK_A});
  key(59, {XK_comma, XK_less, XK_comma, XK_less});
  key(60, {XK_period, XK_greater, XK_period, XK_greater});
  key(79, {XK_KP_Home, XK_KP_7, XK_KP_Home, XK_KP_7});
  key(87, {XK_KP_End, XK_KP_1, XK_KP_End, XK_KP_1});
  key(90, {XK_KP_Insert, XK_KP_0, XK_KP_Insert, XK_KP_0});
  key(91, {XK_KP_Delete, XK_KP_Decimal, XK_KP_Delete, XK_KP_Decimal});
  key(94, {XK_less, XK_greater, XK_less, XK_greater});
  key(104, {XK_KP_Enter, kNoSymbol, XK_KP_Enter, kNoSymbol});
  key(36, {XK_Return, kNoSymbol, XK_Return, kNoSymbol});
  key(118, {XK_Insert, kNoSymbol, XK_Insert, kNoSymbol});
  key(119, {XK_Delete, kNoSymbol, XK_Delete, kNoSymbol});
  key(129, {XK_KP_Decimal, kNoSymbol, XK_KP_Decimal, kNoSymbol});  // only some keyboards have it
  key(50, {XK_Shift_L, kNoSymbol, XK_Shift_L, kNoSymbol});
  key(62, {XK_Shift_R, kNoSymbol, XK_Shift_R, kNoSymbol});
  return table;
}

std::vector<std::size_t> codesOf(const KeyCodeSet& set) {
  std::vector<std::size_t> codes;
  for (std::size_t code = 0; code < set.size(); ++code) {
    if (set.test(code)) codes.push_back(code);
  }
  return codes;
}

TEST(KeyCodesForVirtualKeys, EveryKeyThatProducesTheSymbolCountsAndNoOther) {
  const auto table = standardKeyboard();
  const auto codes = keyCodesForVirtualKeys({kMinCode, kPerCode, table});
  struct Case {
    const char* name;
    std::uint32_t virtualKey;
    std::vector<std::size_t> expected;
  };
  const Case cases[] = {
      {"letter_a", vk::kLetterA, {38}},
      // The standard keypad's point on its Num Lock level, and the extra key some keyboards have.
      {"numpad_decimal", vk::kDecimal, {91, 129}},
      {"numpad_7", vk::kNumpad0 + 7, {79}},
      {"numpad_0", vk::kNumpad0, {90}},
      {"delete_is_not_the_keypad_point", vk::kDelete, {119}},
      {"insert_is_not_numpad_0", vk::kInsert, {118}},
      // '<' is also the shifted comma; the ISO key is the one whose first symbol it is.
      {"iso_key", vk::kOem102, {94}},
      {"comma", vk::kOemComma, {59}},
      {"period", vk::kOemPeriod, {60}},
      {"return_and_keypad_enter", vk::kReturn, {36, 104}},
      {"shift_either_side", vk::kShift, {50, 62}},
      {"no_key_for_it", vk::kF1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(codesOf(codes[c.virtualKey]), c.expected);
  }
}

TEST(KeyCodesForVirtualKeys, OnlyTheFirstTwoLevelsOfEachGroupAreSearched) {
  // A fifth column (a third level) carrying 'a' must not make the key read as A.
  constexpr int kFiveColumns = 5;
  std::vector<unsigned long> table(static_cast<std::size_t>(3) * kFiveColumns, kNoSymbol);
  table[0 * kFiveColumns + 4] = XK_a;
  table[1 * kFiveColumns + 0] = XK_b;
  table[2 * kFiveColumns + 3] = XK_c;
  const auto codes = keyCodesForVirtualKeys({10, kFiveColumns, table});
  EXPECT_TRUE(codes[vk::kLetterA].none());
  EXPECT_EQ(codesOf(codes[vk::kLetterA + 1]), std::vector<std::size_t>{11});
  EXPECT_EQ(codesOf(codes[vk::kLetterA + 2]), std::vector<std::size_t>{12});
}

TEST(KeyCodesForVirtualKeys, AnEmptyOrMalformedMappingGivesNoCodes) {
  const std::vector<unsigned long> table(12, XK_a);
  for (const KeyboardMapping& mapping :
       {KeyboardMapping{8, 0, table}, KeyboardMapping{-1, 4, table}, KeyboardMapping{8, 4, {}}}) {
    const auto codes = keyCodesForVirtualKeys(mapping);
    EXPECT_TRUE(codes[vk::kLetterA].none());
  }
  // Codes past 255 do not exist in X; a table that runs past them is cut there.
  const auto codes = keyCodesForVirtualKeys({254, 4, table});
  EXPECT_EQ(codesOf(codes[vk::kLetterA]), (std::vector<std::size_t>{254, 255}));
}

}  // namespace
}  // namespace aerohub
