#include <windows.h>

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

// The module's pages leave the working set when the system needs the memory; nothing to do here.
void releaseCodePages() noexcept {}

}  // namespace talvox::ort
