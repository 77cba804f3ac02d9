#include "heap_trim.h"

#include <windows.h>

namespace talvox {

// The process heap hands blocks as large as a run's buffers (beyond about a megabyte) to the system
// and takes them back when they are freed: there is nothing to set and nothing left to trim.
bool heapTrimmedWhenIdle() noexcept {
  return false;
}
void keepFreedBlocksForReuse() noexcept {}
void trimHeap() noexcept {}

void dropImagePages(std::span<const std::uint8_t> bytes) noexcept {
  // Unlocking pages that were never locked takes them out of the working set; the system keeps
  // them and maps them back when they are next read. It reports them as not locked, which is expected.
  if (!bytes.empty()) ::VirtualUnlock(const_cast<std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace talvox
