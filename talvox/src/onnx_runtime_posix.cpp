#include <dlfcn.h>

#include "onnx_runtime.h"

namespace talvox::ort {

const char* const kDirectMlModule = "libonnxruntime_providers_dml.so";

ProviderLoader systemProviderLoader() {
  return {
      [](const char* name) { return dlopen(name, RTLD_NOW | RTLD_LOCAL); },
      [](void* module, const char* name) { return dlsym(module, name); },
  };
}

}  // namespace talvox::ort
