#include "heap_trim.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace talvox {

void trimHeap() noexcept {
#if defined(__GLIBC__)
  // glibc keeps freed blocks below its (growing) mapping threshold in the heap, and a run's
  // buffers are such blocks once the first run has raised the threshold.
  malloc_trim(0);
#endif
}

}  // namespace talvox
