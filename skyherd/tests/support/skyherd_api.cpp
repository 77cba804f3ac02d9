/*
 * Loads the Skyherd library at run time and fills a table of function pointers from its exports,
 * so tests call it through the exported names instead of linking to it. Four small helpers hide
 * the differences between Windows and dlopen platforms. The constructor loads and binds, the
 * destructor unloads, and unloaded() is meant to be asked after that.
 */
#include "skyherd_api.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <stdexcept>

namespace skyherd::test {
namespace {

#if defined(_WIN32)
void* load(const std::string& path) {
  void* handle = reinterpret_cast<void*>(::LoadLibraryA(path.c_str()));
  if (handle == nullptr) throw std::runtime_error("LoadLibrary: error " + std::to_string(::GetLastError()));
  return handle;
}
void* symbol(void* handle, const char* name) {
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle), name));
}
void unload(void* handle) {
  ::FreeLibrary(static_cast<HMODULE>(handle));
}
bool stillLoaded(const std::string& path) {
  HMODULE module = nullptr;
  // The flag leaves the reference count alone, so asking does not keep the module loaded.
  return ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, path.c_str(), &module) != 0;
}
#else
void* load(const std::string& path) {
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) throw std::runtime_error(std::string("dlopen: ") + ::dlerror());
  return handle;
}
void* symbol(void* handle, const char* name) {
  return ::dlsym(handle, name);
}
void unload(void* handle) {
  ::dlclose(handle);
}
bool stillLoaded(const std::string& path) {
  // RTLD_NOLOAD loads nothing, but a handle it returns counts as a reference and has to be closed
  // again.
  void* still = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (still == nullptr) return false;
  ::dlclose(still);
  return true;
}
#endif

}  // namespace

SkyherdApi::SkyherdApi(const std::string& path) {
  handle_ = load(path);
  std::string missing;
  auto bind = [&](auto& member, const char* name) {
    void* address = symbol(handle_, name);
    // Missing names are collected, so one exception lists them all.
    if (address == nullptr) missing += std::string(" ") + name;
    member = reinterpret_cast<std::remove_reference_t<decltype(member)>>(address);
  };
#define SKYHERD_BIND(name) bind(name, #name);
#define SKYHERD_BIND_DECORATED(name, symbol) bind(name, symbol);
  SKYHERD_C_EXPORTS(SKYHERD_BIND)
  SKYHERD_DECORATED_EXPORTS(SKYHERD_BIND_DECORATED)
#undef SKYHERD_BIND
#undef SKYHERD_BIND_DECORATED
  if (!missing.empty()) {
    // The destructor does not run for an object whose constructor throws, so the library is
    // released here.
    unload(handle_);
    throw std::runtime_error("exports missing:" + missing);
  }
}

SkyherdApi::~SkyherdApi() {
  unload(handle_);
}

bool SkyherdApi::unloaded(const std::string& path) {
  return !stillLoaded(path);
}

std::string libraryPath() {
  return SKYHERD_LIBRARY_PATH;
}

}  // namespace skyherd::test
