// What the RunCapture tests see differently on each platform (run_capture_platform_posix.cpp,
// run_capture_platform_windows.cpp).
#ifndef TALVOX_TESTS_RUN_CAPTURE_PLATFORM_H
#define TALVOX_TESTS_RUN_CAPTURE_PLATFORM_H

#include <cstdint>
#include <string>
#include <vector>

namespace talvox::testing {

// Paths that name no program on this platform only, beside the fake eSpeak at `fake`.
std::vector<std::string> platformUnstartable(const std::string& fake);

// Whether the process is gone or only waits to be reaped.
bool processGone(std::int64_t pid);

// Whether the output a program wrote before closing it and lingering on reaches the caller; under
// Wine a console host holds a copy of it open until the program ends, so the read limit cuts it off.
bool lingeringOutputArrives();

}  // namespace talvox::testing

#endif  // TALVOX_TESTS_RUN_CAPTURE_PLATFORM_H
