/*
 * Picks the key source from the DISPLAY variable: an X11KeySource when that display answers,
 * otherwise a NullKeySource, so the caller gets a usable object either way.
 */
#include "input/key_state_source.h"

#include <cstdlib>
#include <string>

#include "config/logger.h"
#include "input/x11_key_source.h"

namespace aerohub {
namespace {
constexpr const char* kLogModule = "aerohub::input::key_state_source";
}  // namespace

std::unique_ptr<KeyStateSource> openKeyStateSource() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    AH_WARN("no X display (DISPLAY is not set): push-to-talk and hotkeys will never read as pressed");
    return std::make_unique<NullKeySource>();
  }
  if (auto source = X11KeySource::open(display)) {
    AH_INFO("key states are read from X display '{}'", source->displayName());
    return source;
  }
  AH_WARN("X display '{}' does not answer: push-to-talk and hotkeys will never read as pressed", display);
  // The fallback lasts as long as the object: a NullKeySource does not try the display again,
  // whereas an opened X11KeySource reconnects after a loss.
  return std::make_unique<NullKeySource>();
}

}  // namespace aerohub
