#pragma once

#include <cstdint>
#include <memory>

namespace aerohub {

// The global key-state query behind push-to-talk: whether a key is held right now, whichever
// window has the focus. On Windows this is the top bit of GetAsyncKeyState.
class KeyStateSource {
 public:
  virtual ~KeyStateSource() = default;
  // True while the key or mouse button with this virtual-key code is held. Codes the source cannot
  // map, including values outside the virtual-key range, read as up.
  virtual bool isKeyDown(std::uint32_t virtualKey) = 0;
};

// Where there is no display to ask, no key is ever down.
class NullKeySource final : public KeyStateSource {
 public:
  bool isKeyDown(std::uint32_t /*virtualKey*/) override { return false; }
};

// The X display named by DISPLAY when it answers; otherwise a NullKeySource, with one warn line
// saying that push-to-talk and the hotkeys cannot work.
std::unique_ptr<KeyStateSource> openKeyStateSource();

}  // namespace aerohub
