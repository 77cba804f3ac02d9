/*
 * Writes a message to standard error, retrying after EINTR and continuing after partial writes,
 * and gives up silently on other errors.
 */
#include <unistd.h>

#include <cerrno>

#include "debug_log.h"

namespace talvox {

void writeSystemDebugOutput(std::string_view message) {
  while (!message.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, message.data(), message.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    message.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace talvox
