#include "heap_trim.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace talvox {

bool heapTrimmedWhenIdle() noexcept {
#if defined(__GLIBC__)
  return true;
#else
  return false;
#endif
}

void keepFreedBlocksForReuse() noexcept {
#if defined(__GLIBC__)
  // glibc maps blocks from 128 KiB up on their own and unmaps them when freed, so each run would
  // fault its buffers in afresh (a third of a short text's time, measured). The largest bound it
  // takes (32 MiB) keeps them in the heap; a top that grew is no longer cut back on every free, since
  // the idle trim gives it all back at once.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
#endif
}

void trimHeap() noexcept {
#if defined(__GLIBC__)
  // What a run freed in the heap itself (its many small blocks) is given back page by page.
  malloc_trim(0);
#endif
}

void dropImagePages(std::span<const std::uint8_t> bytes) noexcept {
  if (bytes.empty()) return;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(bytes.data());
  const std::uintptr_t skip = (page - start % page) % page;
  const std::uintptr_t tail = (start + bytes.size()) % page;
  if (skip + tail >= bytes.size()) return;
  // On a private file mapping that was never written, this only unmaps: the page cache keeps the
  // bytes, and the next read maps them again. Failing leaves them mapped, which costs nothing but
  // memory.
  madvise(const_cast<std::uint8_t*>(bytes.data() + skip), bytes.size() - skip - tail, MADV_DONTNEED);
}

}  // namespace talvox
