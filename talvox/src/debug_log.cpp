/*
 * Sends each diagnostic to the newest live capture, or to the system channel when there is none.
 * Captures form a stack through previous_, so they must be destroyed in reverse order of creation;
 * one mutex guards both the stack and the stored messages.
 */
#include "debug_log.h"

#include <mutex>
#include <numeric>

namespace talvox {
namespace {

std::mutex sinkLock;
DebugCapture* activeCapture = nullptr;  // guarded by sinkLock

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
  // Brings back the outer capture, or null, which sends messages to the system again.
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
