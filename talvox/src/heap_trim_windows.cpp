#include "heap_trim.h"

namespace talvox {

// The process heap hands blocks as large as a run's buffers (beyond about a megabyte) to the system
// and takes them back when they are freed: nothing is left to trim.
void trimHeap() noexcept {}

}  // namespace talvox
