// Giving the pages of freed heap memory back to the system.
#ifndef TALVOX_HEAP_TRIM_H
#define TALVOX_HEAP_TRIM_H

#include <cstdint>
#include <span>

namespace talvox {

// From now on, blocks as large as a run's buffers go back to the system as soon as they are freed,
// instead of staying in the heap for the next allocation. Once, when the runtime is set up.
void returnLargeBlocksWhenFreed() noexcept;

// Returns what the C heap holds free to the system, where the heap keeps it otherwise.
void trimHeap() noexcept;

// Lets go of the pages of `bytes`, which must lie in read-only pages of the program's image: the
// system maps them again from the file when they are next read.
void dropImagePages(std::span<const std::uint8_t> bytes) noexcept;

// Trims when it goes out of scope, after everything declared after it has been released.
struct TrimHeapOnExit {
  TrimHeapOnExit() = default;
  ~TrimHeapOnExit() { trimHeap(); }
  TrimHeapOnExit(const TrimHeapOnExit&) = delete;
  TrimHeapOnExit& operator=(const TrimHeapOnExit&) = delete;
};

}  // namespace talvox

#endif  // TALVOX_HEAP_TRIM_H
