#include "input/windows_key_source.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

namespace aerohub {
namespace {

// A key no keyboard layout or binding of ours uses, so a stray press cannot reach anything else.
constexpr WORD kKey = VK_F20;

bool sendKey(WORD key, bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  return SendInput(1, &input, sizeof input) == 1;
}

TEST(WindowsKeySource, FollowsAKeyPressedAndReleasedThroughTheSystemInput) {
  WindowsKeySource keys;
  EXPECT_FALSE(keys.isKeyDown(kKey));
  ASSERT_TRUE(sendKey(kKey, true));
  const bool heldWhileDown = keys.isKeyDown(kKey);
  // Codes outside the virtual-key range read as up, even those that would truncate to the held key.
  std::vector<std::uint32_t> readDown;
  for (const std::uint32_t code : {0U, 0xFFU, 0x100U + kKey, 0x10000U + kKey, 0xFFFFFFFFU}) {
    if (keys.isKeyDown(code)) readDown.push_back(code);
  }
  ASSERT_TRUE(sendKey(kKey, false));
  EXPECT_TRUE(heldWhileDown);
  EXPECT_TRUE(readDown.empty()) << readDown.front();
  EXPECT_FALSE(keys.isKeyDown(kKey));
}

}  // namespace
}  // namespace aerohub
