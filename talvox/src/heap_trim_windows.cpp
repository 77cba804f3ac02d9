#include "heap_trim.h"

namespace talvox {

// The process heap hands blocks as large as a run's buffers (beyond about a megabyte) to the system
// and takes them back when they are freed: there is nothing to set and nothing left to trim.
void returnLargeBlocksWhenFreed() noexcept {}
void trimHeap() noexcept {}

// The image's pages are left as they are: the system takes them out of the working set on its own
// when memory is short.
void dropImagePages(std::span<const std::uint8_t> /*bytes*/) noexcept {}

}  // namespace talvox
