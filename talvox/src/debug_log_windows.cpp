#include <string>

#include "debug_log.h"
#include "windows_text.h"

namespace talvox {

// The debugger output service: the export layer's and the pipeline's lines as wide strings, the
// phonemizer's as narrow ones, each as it was written.
void writeSystemDebugOutput(std::string_view message) {
  if (message.starts_with("[Talvox] ")) {
    ::OutputDebugStringW(widen(message).c_str());
  } else {
    ::OutputDebugStringA(std::string(message).c_str());
  }
}

}  // namespace talvox
