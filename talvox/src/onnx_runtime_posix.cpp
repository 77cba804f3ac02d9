#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "onnx_runtime.h"

namespace talvox::ort {

const char* const kDirectMlModule = "libonnxruntime_providers_dml.so";

ProviderLoader systemProviderLoader() {
  return {
      [](const char* name) { return dlopen(name, RTLD_NOW | RTLD_LOCAL); },
      [](void* module, const char* name) { return dlsym(module, name); },
  };
}

namespace {

bool traced() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("TracerPid:", 0) == 0) return line.find_first_not_of("\t 0", 10) != std::string::npos;
  }
  return false;
}

int releaseReadOnlySegments(dl_phdr_info* object, std::size_t /*size*/, void* base) {
  if (object->dlpi_addr != reinterpret_cast<std::uintptr_t>(base)) return 0;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  for (ElfW(Half) i = 0; i < object->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = object->dlpi_phdr[i];
    // A writable segment holds relocated data, which exists nowhere else.
    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0) continue;
    // Whole pages only: one shared with a writable neighbour belongs to the neighbour's mapping.
    const std::uintptr_t start = object->dlpi_addr + segment.p_vaddr;
    const std::uintptr_t begin = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + segment.p_memsz) / page * page;
    // Pages of a private file mapping that were never written: unmapped only, the page cache keeps
    // them. Failing leaves them mapped.
    if (end > begin)
      madvise(static_cast<std::uint8_t*>(base) + (begin - object->dlpi_addr), end - begin, MADV_DONTNEED);
  }
  return 1;
}

}  // namespace

void releaseCodePages() noexcept {
  try {
    Dl_info module{};
    if (dladdr(reinterpret_cast<void*>(&OrtGetApiBase), &module) == 0 || module.dli_fbase == nullptr) return;
    if (traced()) return;
    dl_iterate_phdr(releaseReadOnlySegments, module.dli_fbase);
  } catch (...) {
    // Reading the status failed: the pages stay.
  }
}

}  // namespace talvox::ort
