#include "debug_log.h"

#if defined(_WIN32)
#include "windows_text.h"
#else
#include <unistd.h>

#include <cerrno>
#endif

#include <mutex>
#include <numeric>

namespace talvox {
namespace {

std::mutex sinkLock;
DebugCapture* activeCapture = nullptr;  // guarded by sinkLock

#if defined(_WIN32)
// The debugger output service: the export layer's and the pipeline's lines as wide strings, the
// phonemizer's as narrow ones, each as it was written.
void writeSystemDebugOutput(std::string_view message) {
  if (message.starts_with("[Talvox] ")) {
    ::OutputDebugStringW(widen(message).c_str());
  } else {
    ::OutputDebugStringA(std::string(message).c_str());
  }
}
#else
void writeSystemDebugOutput(std::string_view message) {
  while (!message.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, message.data(), message.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    message.remove_prefix(static_cast<std::size_t>(n));
  }
}
#endif

}  // namespace

void debugOutput(std::string_view message) noexcept {
  std::lock_guard lock(sinkLock);
  try {
    if (activeCapture == nullptr) {
      writeSystemDebugOutput(message);
    } else {
      activeCapture->messages_.emplace_back(message);
    }
  } catch (...) {
    // Diagnostics must never fail the call that writes them.
  }
}

DebugCapture::DebugCapture() {
  std::lock_guard lock(sinkLock);
  previous_ = activeCapture;
  activeCapture = this;
}

DebugCapture::~DebugCapture() {
  std::lock_guard lock(sinkLock);
  activeCapture = previous_;
}

std::vector<std::string> DebugCapture::messages() const {
  std::lock_guard lock(sinkLock);
  return messages_;
}

std::string DebugCapture::text() const {
  std::lock_guard lock(sinkLock);
  return std::accumulate(messages_.begin(), messages_.end(), std::string());
}

}  // namespace talvox
