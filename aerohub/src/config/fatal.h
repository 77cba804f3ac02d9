#pragma once

#include <string_view>

namespace aerohub {

// The process-wide end for what cannot go on: logs "Panic error: " with where it arose and why at
// error level, then ends the process at once with status -1 (255), without unwinding other threads.
[[noreturn]] void fatalError(std::string_view where, std::string_view message);

// Routes uncaught exceptions and std::terminate through fatalError from here on.
void installFatalErrorHandler();

// Ends the process at once with `status` after the log has been flushed; other threads are not
// joined (they never end by themselves).
[[noreturn]] void endProcess(int status);

}  // namespace aerohub
