#include "heap_trim.h"

namespace talvox {

// The process heap gives blocks of the size a run frees (beyond half a megabyte) straight back to
// the system when they are freed: nothing is left to trim.
void trimHeap() noexcept {}

}  // namespace talvox
