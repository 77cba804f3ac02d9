// The one way an export runs its body: nothing thrown inside ever crosses the C boundary.
#ifndef TALVOX_EXPORT_GUARD_H
#define TALVOX_EXPORT_GUARD_H

#include <utility>

namespace talvox {

// The body's result, or `failure` when it throws anything at all.
template <class Result, class Body>
Result guardExport(Result failure, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return failure;
  }
}

// For exports without a result.
template <class Body>
void guardExport(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
    // There is no way to report it; the state stays as consistent as the body left it.
  }
}

}  // namespace talvox

#endif  // TALVOX_EXPORT_GUARD_H
