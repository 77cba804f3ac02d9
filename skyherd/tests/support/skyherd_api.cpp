#include "skyherd_api.h"

#include <dlfcn.h>

#include <stdexcept>

namespace skyherd::test {

SkyherdApi::SkyherdApi(const std::string& path) {
  handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) throw std::runtime_error(std::string("dlopen: ") + ::dlerror());
  std::string missing;
  auto bind = [&](auto& member, const char* symbol) {
    void* address = ::dlsym(handle_, symbol);
    if (address == nullptr) missing += std::string(" ") + symbol;
    member = reinterpret_cast<std::remove_reference_t<decltype(member)>>(address);
  };
#define SKYHERD_BIND(name) bind(name, #name);
#define SKYHERD_BIND_DECORATED(name, symbol) bind(name, symbol);
  SKYHERD_C_EXPORTS(SKYHERD_BIND)
  SKYHERD_DECORATED_EXPORTS(SKYHERD_BIND_DECORATED)
#undef SKYHERD_BIND
#undef SKYHERD_BIND_DECORATED
  if (!missing.empty()) {
    ::dlclose(handle_);
    throw std::runtime_error("exports missing:" + missing);
  }
}

SkyherdApi::~SkyherdApi() {
  ::dlclose(handle_);
}

bool SkyherdApi::unloaded(const std::string& path) {
  void* still = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (still == nullptr) return true;
  ::dlclose(still);
  return false;
}

std::string libraryPath() {
  return SKYHERD_LIBRARY_PATH;
}

}  // namespace skyherd::test
