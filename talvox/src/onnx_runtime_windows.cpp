/*
 * Finds the DirectML provider through the Windows loader and drops the inference runtime's
 * read-only pages from the working set. The two loader lambdas supply what createRuntime needs to
 * look for the provider, while releaseCodePages walks the runtime's mapped image on its own.
 */
#include <windows.h>

#include <cstdint>

#include "onnx_runtime.h"

namespace talvox::ort {

const char* const kDirectMlModule = "onnxruntime_providers_dml.dll";

ProviderLoader systemProviderLoader() {
  return {
      [](const char* name) -> void* { return ::LoadLibraryA(name); },
      [](void* module, const char* name) {
        return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(module), name));
      },
  };
}

void releaseCodePages() noexcept {
  if (::IsDebuggerPresent()) return;
  HMODULE module = nullptr;
  // Looked up by an address inside the module, so no file name is needed. The reference count
  // stays unchanged, so there is no handle to free afterwards.
  if (!::GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&OrtGetApiBase), &module)) {
    return;
  }
  auto* base = reinterpret_cast<std::uint8_t*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  // The section table follows the optional header, whose size the file header gives.
  const auto* section = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
      reinterpret_cast<const std::uint8_t*>(&nt->OptionalHeader) + nt->FileHeader.SizeOfOptionalHeader);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    if ((section->Characteristics & IMAGE_SCN_MEM_WRITE) != 0) continue;
    // Unlocking pages that were never locked takes them out of the working set; they come back
    // from the system's cache when next used.
    ::VirtualUnlock(base + section->VirtualAddress, section->Misc.VirtualSize);
  }
}

}  // namespace talvox::ort
