// The library's one diagnostic channel: the debugger output on Windows, standard error elsewhere.
// Lines begin "[Talvox] " (export layer, synthesis; wide strings on Windows) or "[Phonemizer] "
// (narrow strings) and end with "\n".
#ifndef TALVOX_DEBUG_LOG_H
#define TALVOX_DEBUG_LOG_H

#include <string>
#include <string_view>
#include <vector>

namespace talvox {

// Writes one message as one unit, so lines from several threads never interleave.
void debugOutput(std::string_view message) noexcept;

// The system's channel itself, written by debugOutput (debug_log_posix.cpp, debug_log_windows.cpp).
void writeSystemDebugOutput(std::string_view message);

// While alive, every message goes into this object instead of the system's channel (tests).
class DebugCapture {
 public:
  DebugCapture();
  ~DebugCapture();
  DebugCapture(const DebugCapture&) = delete;
  DebugCapture& operator=(const DebugCapture&) = delete;

  // Each message as it was written, in order.
  [[nodiscard]] std::vector<std::string> messages() const;
  // Every message joined.
  [[nodiscard]] std::string text() const;

 private:
  friend void debugOutput(std::string_view message) noexcept;
  DebugCapture* previous_;
  std::vector<std::string> messages_;
};

}  // namespace talvox

#endif  // TALVOX_DEBUG_LOG_H
