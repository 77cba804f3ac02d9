#pragma once

#include <cstdint>

#include "input/key_state_source.h"

namespace aerohub {

// Key states from GetAsyncKeyState: the top bit says the key or mouse button is held now, whatever
// window has the focus. Safe from any thread.
class WindowsKeySource final : public KeyStateSource {
 public:
  bool isKeyDown(std::uint32_t virtualKey) override;
};

}  // namespace aerohub
