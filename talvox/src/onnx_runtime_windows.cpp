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

}  // namespace talvox::ort
