/*
 * Translates Windows virtual-key codes into what an X server reports. keySymsForVirtualKey gives
 * the key symbols for a code, and keyCodesForVirtualKeys looks those symbols up in a keyboard
 * mapping to find the key codes that carry them, giving one bit set per virtual-key code. Mouse
 * codes take another path, through pointerButtonForVirtualKey, and get no symbols. Nothing is
 * remembered between calls, so the table must be computed again when the mapping changes.
 */
#include "input/virtual_keys.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <algorithm>

namespace aerohub {
namespace {
// Group 1 and group 2, levels 1 and 2: where a keyboard's own symbols live.
constexpr std::size_t kColumnsSearched = 4;

// The keypad's second level is its Num Lock level, the same key's other meaning, never a
// different key's symbol reached through Shift.
bool isKeypadSymbol(std::uint32_t symbol) {
  return symbol >= XK_KP_Space && symbol <= XK_KP_Equal;
}
}  // namespace

std::vector<std::uint32_t> keySymsForVirtualKey(std::uint32_t virtualKey) {
  // Letters, digits, keypad digits and function keys are consecutive in both numberings, so an
  // offset converts them: 0x43 is kLetterA + 2 and becomes XK_c. The lower-case symbol is used
  // because it sits on the unshifted level.
  if (virtualKey >= vk::kLetterA && virtualKey <= vk::kLetterA + 25)
    return {XK_a + (virtualKey - vk::kLetterA)};
  if (virtualKey >= vk::kDigit0 && virtualKey <= vk::kDigit0 + 9) return {XK_0 + (virtualKey - vk::kDigit0)};
  if (virtualKey >= vk::kNumpad0 && virtualKey <= vk::kNumpad0 + 9) {
    return {XK_KP_0 + (virtualKey - vk::kNumpad0)};
  }
  if (virtualKey >= vk::kF1 && virtualKey <= vk::kF1 + 23) return {XK_F1 + (virtualKey - vk::kF1)};

  switch (virtualKey) {
    case vk::kBack:
      return {XK_BackSpace};
    case vk::kTab:
      return {XK_Tab};
    case vk::kClear:
      return {XK_Clear};
    case vk::kReturn:
      // Windows reports both Enter keys with this one code, so either of them must read as down.
      return {XK_Return, XK_KP_Enter};
    case vk::kShift:
      return {XK_Shift_L, XK_Shift_R};
    case vk::kControl:
      return {XK_Control_L, XK_Control_R};
    case vk::kMenu:
      return {XK_Alt_L, XK_Alt_R, XK_ISO_Level3_Shift};
    case vk::kPause:
      return {XK_Pause};
    case vk::kCapital:
      return {XK_Caps_Lock};
    case vk::kEscape:
      return {XK_Escape};
    case vk::kSpace:
      return {XK_space};
    case vk::kPrior:
      return {XK_Prior};
    case vk::kNext:
      return {XK_Next};
    case vk::kEnd:
      return {XK_End};
    case vk::kHome:
      return {XK_Home};
    case vk::kLeft:
      return {XK_Left};
    case vk::kUp:
      return {XK_Up};
    case vk::kRight:
      return {XK_Right};
    case vk::kDown:
      return {XK_Down};
    case vk::kSnapshot:
      return {XK_Print};
    case vk::kInsert:
      return {XK_Insert};
    case vk::kDelete:
      return {XK_Delete};
    case vk::kLeftWin:
      return {XK_Super_L};
    case vk::kRightWin:
      return {XK_Super_R};
    case vk::kApps:
      // This is the key that opens a context menu; kMenu above is the Windows name for Alt.
      return {XK_Menu};
    case vk::kMultiply:
      return {XK_KP_Multiply};
    case vk::kAdd:
      return {XK_KP_Add};
    case vk::kSeparator:
      return {XK_KP_Separator};
    case vk::kSubtract:
      return {XK_KP_Subtract};
    case vk::kDecimal:
      return {XK_KP_Decimal};
    case vk::kDivide:
      return {XK_KP_Divide};
    case vk::kNumLock:
      return {XK_Num_Lock};
    case vk::kScroll:
      return {XK_Scroll_Lock};
    case vk::kLeftShift:
      return {XK_Shift_L};
    case vk::kRightShift:
      return {XK_Shift_R};
    case vk::kLeftControl:
      return {XK_Control_L};
    case vk::kRightControl:
      return {XK_Control_R};
    case vk::kLeftMenu:
      return {XK_Alt_L};
    // Right Alt is AltGr on most European layouts.
    case vk::kRightMenu:
      return {XK_Alt_R, XK_ISO_Level3_Shift};
    case vk::kVolumeMute:
      return {XF86XK_AudioMute};
    case vk::kVolumeDown:
      return {XF86XK_AudioLowerVolume};
    case vk::kVolumeUp:
      return {XF86XK_AudioRaiseVolume};
    case vk::kMediaNextTrack:
      return {XF86XK_AudioNext};
    case vk::kMediaPrevTrack:
      return {XF86XK_AudioPrev};
    case vk::kMediaStop:
      return {XF86XK_AudioStop};
    case vk::kMediaPlayPause:
      return {XF86XK_AudioPlay};
    // From here to kOem7 the codes are matched by the symbol a US keyboard gives unshifted, so
    // they follow that symbol to whichever key carries it in the current layout.
    case vk::kOem1:
      return {XK_semicolon};
    case vk::kOemPlus:
      return {XK_equal};
    case vk::kOemComma:
      return {XK_comma};
    case vk::kOemMinus:
      return {XK_minus};
    case vk::kOemPeriod:
      return {XK_period};
    case vk::kOem2:
      return {XK_slash};
    case vk::kOem3:
      return {XK_grave};
    case vk::kOem4:
      return {XK_bracketleft};
    case vk::kOem5:
      return {XK_backslash};
    case vk::kOem6:
      return {XK_bracketright};
    case vk::kOem7:
      return {XK_apostrophe};
    case vk::kOem102:
      return {XK_less};
    default:
      return {};
  }
}

unsigned pointerButtonForVirtualKey(std::uint32_t virtualKey) {
  switch (virtualKey) {
    case vk::kLeftButton:
      return 1;
    // X numbers the middle button 2 and the right one 3, and uses 4 to 7 for scrolling, which is
    // why the side buttons start at 8.
    case vk::kMiddleButton:
      return 2;
    case vk::kRightButton:
      return 3;
    case vk::kXButton1:
      return 8;
    case vk::kXButton2:
      return 9;
    default:
      return 0;
  }
}

// A symbol is looked for in the lowest column that has it anywhere, as Xlib's own symbol to code
// lookup does, so '<' on the comma key's shifted level does not shadow the ISO key. Keypad symbols
// count in every column: the standard keypad's decimal point is KP_Decimal on its Num Lock level
// while some keyboards' extra key carries it first.
std::array<KeyCodeSet, kVirtualKeyCount> keyCodesForVirtualKeys(const KeyboardMapping& mapping) {
  std::array<KeyCodeSet, kVirtualKeyCount> result;
  // An empty mapping ends here with every set empty, before perCode is used as a divisor.
  if (mapping.perCode <= 0 || mapping.minCode < 0) return result;
  const auto perCode = static_cast<std::size_t>(mapping.perCode);
  const auto minCode = static_cast<std::size_t>(mapping.minCode);
  const std::size_t columns = std::min<std::size_t>(perCode, kColumnsSearched);
  // One past the last key code in the table, capped so that set() stays in range: 1736 symbols at
  // 7 per code from code 8 give 8 + 248 = 256.
  const std::size_t endCode = std::min(minCode + mapping.symbols.size() / perCode, kKeyCodeCount);
  for (std::uint32_t virtualKey = 0; virtualKey < kVirtualKeyCount; ++virtualKey) {
    for (std::uint32_t wanted : keySymsForVirtualKey(virtualKey)) {
      for (std::size_t column = 0; column < columns; ++column) {
        bool found = false;
        for (std::size_t code = minCode; code < endCode; ++code) {
          // Each key code has one row: with minCode 8 and 7 symbols per code, column 1 of code 38
          // is at 30 * 7 + 1 = 211.
          if (mapping.symbols[(code - minCode) * perCode + column] == wanted) {
            result[virtualKey].set(code);
            // The scan goes on, since several key codes may carry the same symbol and a press of
            // any of them counts.
            found = true;
          }
        }
        if (found && !isKeypadSymbol(wanted)) break;
      }
    }
  }
  return result;
}

}  // namespace aerohub
