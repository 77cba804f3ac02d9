#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <vector>

namespace aerohub {

// Windows virtual-key codes, the numbers the client application writes into "key_bindings".
namespace vk {
inline constexpr std::uint32_t kLeftButton = 0x01;
inline constexpr std::uint32_t kRightButton = 0x02;
inline constexpr std::uint32_t kMiddleButton = 0x04;
inline constexpr std::uint32_t kXButton1 = 0x05;
inline constexpr std::uint32_t kXButton2 = 0x06;
inline constexpr std::uint32_t kBack = 0x08;
inline constexpr std::uint32_t kTab = 0x09;
inline constexpr std::uint32_t kClear = 0x0C;
inline constexpr std::uint32_t kReturn = 0x0D;
inline constexpr std::uint32_t kShift = 0x10;
inline constexpr std::uint32_t kControl = 0x11;
inline constexpr std::uint32_t kMenu = 0x12;
inline constexpr std::uint32_t kPause = 0x13;
inline constexpr std::uint32_t kCapital = 0x14;
inline constexpr std::uint32_t kEscape = 0x1B;
inline constexpr std::uint32_t kSpace = 0x20;
inline constexpr std::uint32_t kPrior = 0x21;
inline constexpr std::uint32_t kNext = 0x22;
inline constexpr std::uint32_t kEnd = 0x23;
inline constexpr std::uint32_t kHome = 0x24;
inline constexpr std::uint32_t kLeft = 0x25;
inline constexpr std::uint32_t kUp = 0x26;
inline constexpr std::uint32_t kRight = 0x27;
inline constexpr std::uint32_t kDown = 0x28;
inline constexpr std::uint32_t kSnapshot = 0x2C;
inline constexpr std::uint32_t kInsert = 0x2D;
inline constexpr std::uint32_t kDelete = 0x2E;
inline constexpr std::uint32_t kDigit0 = 0x30;   // to 0x39
inline constexpr std::uint32_t kLetterA = 0x41;  // to 0x5A
inline constexpr std::uint32_t kLeftWin = 0x5B;
inline constexpr std::uint32_t kRightWin = 0x5C;
inline constexpr std::uint32_t kApps = 0x5D;
inline constexpr std::uint32_t kNumpad0 = 0x60;  // to 0x69
inline constexpr std::uint32_t kMultiply = 0x6A;
inline constexpr std::uint32_t kAdd = 0x6B;
inline constexpr std::uint32_t kSeparator = 0x6C;
inline constexpr std::uint32_t kSubtract = 0x6D;
inline constexpr std::uint32_t kDecimal = 0x6E;
inline constexpr std::uint32_t kDivide = 0x6F;
inline constexpr std::uint32_t kF1 = 0x70;  // to kF24 = 0x87
inline constexpr std::uint32_t kNumLock = 0x90;
inline constexpr std::uint32_t kScroll = 0x91;
inline constexpr std::uint32_t kLeftShift = 0xA0;
inline constexpr std::uint32_t kRightShift = 0xA1;
inline constexpr std::uint32_t kLeftControl = 0xA2;
inline constexpr std::uint32_t kRightControl = 0xA3;
inline constexpr std::uint32_t kLeftMenu = 0xA4;
inline constexpr std::uint32_t kRightMenu = 0xA5;
inline constexpr std::uint32_t kVolumeMute = 0xAD;
inline constexpr std::uint32_t kVolumeDown = 0xAE;
inline constexpr std::uint32_t kVolumeUp = 0xAF;
inline constexpr std::uint32_t kMediaNextTrack = 0xB0;
inline constexpr std::uint32_t kMediaPrevTrack = 0xB1;
inline constexpr std::uint32_t kMediaStop = 0xB2;
inline constexpr std::uint32_t kMediaPlayPause = 0xB3;
inline constexpr std::uint32_t kOem1 = 0xBA;  // ;:
inline constexpr std::uint32_t kOemPlus = 0xBB;
inline constexpr std::uint32_t kOemComma = 0xBC;
inline constexpr std::uint32_t kOemMinus = 0xBD;
inline constexpr std::uint32_t kOemPeriod = 0xBE;
inline constexpr std::uint32_t kOem2 = 0xBF;    // /?
inline constexpr std::uint32_t kOem3 = 0xC0;    // `~
inline constexpr std::uint32_t kOem4 = 0xDB;    // [{
inline constexpr std::uint32_t kOem5 = 0xDC;    // \|
inline constexpr std::uint32_t kOem6 = 0xDD;    // ]}
inline constexpr std::uint32_t kOem7 = 0xDE;    // '"
inline constexpr std::uint32_t kOem102 = 0xE2;  // <> of the ISO keyboard
}  // namespace vk

// The X key symbols that stand for a virtual-key code; a code shared by two keys (Shift, Return)
// lists both. Empty for codes that name no keyboard key: those never read as down.
std::vector<std::uint32_t> keySymsForVirtualKey(std::uint32_t virtualKey);

// A keyboard mapping as the X server hands it out: `perCode` symbols for each key code from
// `minCode` on, in the server's column order.
struct KeyboardMapping {
  int minCode = 0;
  int perCode = 0;
  std::span<const unsigned long> symbols;
};

inline constexpr std::size_t kVirtualKeyCount = 256;
inline constexpr std::size_t kKeyCodeCount = 256;
using KeyCodeSet = std::bitset<kKeyCodeCount>;

// For each virtual-key code, the key codes whose press reads as that code under this mapping.
std::array<KeyCodeSet, kVirtualKeyCount> keyCodesForVirtualKeys(const KeyboardMapping& mapping);

// The X pointer button behind a mouse virtual-key code (the side buttons are X buttons 8 and 9),
// or 0 when the code is not a mouse button.
unsigned pointerButtonForVirtualKey(std::uint32_t virtualKey);

}  // namespace aerohub
