#include "heap_trim.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <unistd.h>

namespace talvox {

void returnLargeBlocksWhenFreed() noexcept {
#if defined(__GLIBC__)
  // glibc maps blocks from 128 KiB up on their own and unmaps them when freed, but raises that bound
  // (up to 32 MiB) each time such a block is freed, after which a run's arena chunks come from the
  // heap and stay there when the arena gives them back. Fixing the bound at its starting value keeps
  // them out.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

void trimHeap() noexcept {
#if defined(__GLIBC__)
  // What a run freed in the heap itself (its many small blocks) is given back page by page.
  malloc_trim(0);
#endif
}

void dropImagePages(std::span<const std::uint8_t> image) noexcept {
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pageSize <= 0 || image.empty()) return;
  const auto page = static_cast<std::uintptr_t>(pageSize);
  const auto start = reinterpret_cast<std::uintptr_t>(image.data());
  // Only whole pages of `image`: a neighbour's page may hold data that was written.
  const std::uintptr_t first = (start + page - 1) / page * page;
  const std::uintptr_t end = (start + image.size()) / page * page;
  if (end <= first) return;
  // A private file mapping that was never written reads the file again after this.
  madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

}  // namespace talvox
