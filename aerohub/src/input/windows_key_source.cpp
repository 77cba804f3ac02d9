#include "input/windows_key_source.h"

#include <windows.h>

#include "config/logger.h"

namespace aerohub {
namespace {
constexpr const char* kLogModule = "aerohub::input::windows_key_source";
// Virtual-key codes run from 1 to 254; 0 and 255 name no key.
constexpr std::uint32_t kLastVirtualKey = 0xFE;
}  // namespace

bool WindowsKeySource::isKeyDown(std::uint32_t virtualKey) {
  if (virtualKey == 0 || virtualKey > kLastVirtualKey) return false;
  // The low bit (pressed since the last call) is shared by every caller in the process; only the
  // held state is ours to read.
  return (static_cast<unsigned short>(GetAsyncKeyState(static_cast<int>(virtualKey))) & 0x8000U) != 0;
}

std::unique_ptr<KeyStateSource> openKeyStateSource() {
  AH_INFO("key states are read with GetAsyncKeyState");
  return std::make_unique<WindowsKeySource>();
}

}  // namespace aerohub
