// The simulator API as every caller includes it: the simulator's own SDK header when the build names
// an SDK folder (CORVANE_SIMCONNECT_SDK), otherwise ours, which talks to the stand-in. Callers use
// only what both headers declare, in the SDK's types.
#ifndef CORVANE_SIMCONNECT_API_H
#define CORVANE_SIMCONNECT_API_H

#if defined(_WIN32)
// <windows.h>'s min and max macros would break std::min and numeric_limits<>::max().
#ifndef NOMINMAX
#define NOMINMAX
#endif
// The SDK's header does not include what it uses.
#include <windows.h>
#endif

#if defined(CORVANE_SIMCONNECT_SDK) && !defined(_WIN32)
#error "the simulator's SDK exists for Windows only"
#endif

#include <SimConnect.h>

#endif  // CORVANE_SIMCONNECT_API_H
