/*
 * Ends the process when it cannot go on. The terminate handler works out a reason, fatalError logs
 * it, and endProcess flushes the output and exits.
 */
#include "config/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "config/logger.h"

namespace aerohub {
namespace {
constexpr const char* kLogModule = "aerohub::config::fatal";

void onTerminate() {
  std::string why = "terminate called";
  // Null when std::terminate was called without an exception in flight; the default text then
  // stays.
  if (auto current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      why = e.what();
    } catch (...) {
      why = "unknown exception";
    }
  }
  fatalError("uncaught exception", why);
}
}  // namespace

void fatalError(std::string_view where, std::string_view message) {
  AH_ERROR("Panic error: {}: {}", where, message);
  endProcess(-1);
}

void installFatalErrorHandler() {
  std::set_terminate(onTerminate);
}

void endProcess(int status) {
  // _Exit runs no destructors or exit handlers, so whatever is still buffered has to be flushed
  // here.
  if (auto* logger = spdlog::default_logger_raw()) logger->flush();
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace aerohub
