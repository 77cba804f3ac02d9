/*
 * Drives an X server through Xlib and XTEST over one connection that the injector owns. Calls that
 * press, release or remap end in XSync, which waits until the server has processed the request, so
 * a read made over another connection afterwards meets the new state.
 */
#include "x_injector.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <stdexcept>

namespace aerohub::testing {

struct XInjector::Display {
  ::Display* handle = nullptr;
  // The handle is still null when the constructor throws, and XCloseDisplay must not get that.
  ~Display() {
    if (handle != nullptr) XCloseDisplay(handle);
  }
};

XInjector::XInjector(const std::string& display) : display_(std::make_unique<Display>()) {
  display_->handle = XOpenDisplay(display.c_str());
  if (display_->handle == nullptr) throw std::runtime_error("cannot open X display " + display);
}

// Defined here because unique_ptr needs the complete Display to delete it.
XInjector::~XInjector() = default;

unsigned XInjector::keyCode(unsigned long keySym) const {
  return XKeysymToKeycode(display_->handle, keySym);
}

void XInjector::keyCodeEvent(unsigned code, bool down) {
  XTestFakeKeyEvent(display_->handle, code, down ? True : False, CurrentTime);
  XSync(display_->handle, False);
}

void XInjector::button(unsigned number, bool down) {
  XTestFakeButtonEvent(display_->handle, number, down ? True : False, CurrentTime);
  XSync(display_->handle, False);
}

std::vector<unsigned long> XInjector::symbols(unsigned code) const {
  int perCode = 0;
  KeySym* raw = XGetKeyboardMapping(display_->handle, static_cast<KeyCode>(code), 1, &perCode);
  if (raw == nullptr) return {};
  std::vector<unsigned long> result(raw, raw + perCode);
  XFree(raw);
  return result;
}

void XInjector::setSymbols(unsigned code, std::vector<unsigned long> symbols) {
  // The list's length is the number of symbols per code; one code is changed.
  XChangeKeyboardMapping(display_->handle, static_cast<int>(code), static_cast<int>(symbols.size()),
                         symbols.data(), 1);
  XSync(display_->handle, False);
}

}  // namespace aerohub::testing
