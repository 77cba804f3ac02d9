#include "liveries.h"

#include <cstdio>
#include <limits>
#include <memory>

#include "dispatch.h"

namespace skyherd {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::int32_t clampedCount(std::size_t count) {
  return count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())
             ? std::numeric_limits<std::int32_t>::max()
             : static_cast<std::int32_t>(count);
}

}  // namespace

std::int32_t enumerateLiveries(Library& library, std::int32_t requestId) {
  LibraryState& state = library.state;
  state.liveryEntries.clear();
  state.liveryNames.clear();
  state.enumerationComplete = false;
  if (!library.connection.isOpen()) return SKYHERD_FAILED;
  // The request id only tags the answers; parts are taken whichever id they carry.
  return succeeded(SimConnect_EnumerateSimObjectsAndLiveries(
             library.connection.handle(), static_cast<DWORD>(requestId), SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT))
             ? SKYHERD_OK
             : SKYHERD_FAILED;
}

std::int32_t isLiveryPresent(const LibraryState& state, const char* liveryName) {
  if (liveryName == nullptr) return 0;
  return state.liveryNames.contains(lowerAscii(liveryName)) ? 1 : 0;
}

std::int32_t installedLiveryCount(const LibraryState& state) {
  return clampedCount(state.liveryNames.size());
}

std::int32_t dumpLiveries(const LibraryState& state, const char* path) {
  if (path == nullptr) return SKYHERD_FAILED;
  // Binary mode with explicit CR LF: the file reads the same whichever platform wrote it.
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "wb"));
  if (!file) return SKYHERD_FAILED;
  for (const LiveryEntry& entry : state.liveryEntries) {
    std::fwrite(entry.title.data(), 1, entry.title.size(), file.get());
    std::fputc('|', file.get());
    std::fwrite(entry.livery.data(), 1, entry.livery.size(), file.get());
    std::fputs("\r\n", file.get());
  }
  // A write error after opening is not reported: the caller gets the count all the same.
  return clampedCount(state.liveryEntries.size());
}

}  // namespace skyherd
