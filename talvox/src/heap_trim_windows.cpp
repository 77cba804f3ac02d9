#include "heap_trim.h"

namespace talvox {

// The process heap hands blocks as large as a run's buffers (beyond about a megabyte) to the system
// and takes them back when they are freed: there is nothing to set and nothing left to trim.
void returnLargeBlocksWhenFreed() noexcept {}
void trimHeap() noexcept {}

}  // namespace talvox
