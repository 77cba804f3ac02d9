#pragma once

#include <memory>
#include <string>
#include <vector>

namespace aerohub::testing {

// Presses keys and buttons on an X display through XTEST, as a user's hand would. Keeps Xlib's
// macros out of the tests.
class XInjector {
 public:
  // Throws std::runtime_error when the display does not answer.
  explicit XInjector(const std::string& display);
  ~XInjector();
  XInjector(const XInjector&) = delete;
  XInjector& operator=(const XInjector&) = delete;

  // The key code that carries this key symbol, 0 when none does.
  [[nodiscard]] unsigned keyCode(unsigned long keySym) const;
  void key(unsigned long keySym, bool down) { keyCodeEvent(keyCode(keySym), down); }
  void keyCodeEvent(unsigned code, bool down);
  void button(unsigned number, bool down);

  // The symbols of one key code, and replacing them as a layout switch would.
  [[nodiscard]] std::vector<unsigned long> symbols(unsigned code) const;
  void setSymbols(unsigned code, std::vector<unsigned long> symbols);

 private:
  struct Display;
  std::unique_ptr<Display> display_;
};

}  // namespace aerohub::testing
