#pragma once

#include <bitset>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "input/key_state_source.h"

namespace aerohub {

// Key states from an X display: the keyboard through XQueryKeymap, the mouse buttons through the
// pointer query (XInput 2 where the display has it, for the side buttons). Virtual-key codes are
// matched to key codes through the display's current key symbols, refreshed when the keyboard
// mapping changes. One thread at a time.
//
// A display that goes away does not end the process: keys then read as up, and the display is
// asked again at most once per reconnect interval.
class X11KeySource final : public KeyStateSource {
 public:
  // The display with this name (empty: DISPLAY), or nullptr when it does not answer.
  static std::unique_ptr<X11KeySource> open(
      const std::string& displayName, std::chrono::milliseconds reconnectInterval = std::chrono::seconds(5));
  ~X11KeySource() override;
  X11KeySource(const X11KeySource&) = delete;
  X11KeySource& operator=(const X11KeySource&) = delete;

  bool isKeyDown(std::uint32_t virtualKey) override;

  // The name the display answered under, for log lines.
  [[nodiscard]] const std::string& displayName() const { return displayName_; }

 private:
  struct Connection;

  X11KeySource(std::string displayName, std::chrono::milliseconds reconnectInterval,
               std::unique_ptr<Connection> connection);
  bool query(std::uint32_t virtualKey);
  void reconnectIfDue();

  std::string displayName_;
  std::chrono::milliseconds reconnectInterval_;
  std::unique_ptr<Connection> connection_;
  std::chrono::steady_clock::time_point lastAttempt_;
};

}  // namespace aerohub
