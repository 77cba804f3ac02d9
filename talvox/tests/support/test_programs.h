// The programs the eSpeak tests start, and the environment variables they read, on either platform.
#ifndef TALVOX_TESTS_TEST_PROGRAMS_H
#define TALVOX_TESTS_TEST_PROGRAMS_H

#if defined(_WIN32)
#include <windows.h>

#include <cstdlib>
#else
#include <cstdlib>
#endif

#include <filesystem>
#include <string>

namespace talvox::testing {

// `configured` as the build gave it: a full path here; on Windows a file name beside this test
// program (the build's paths are Linux paths, which a Windows program does not share).
inline std::string testProgram(const char* configured) {
#if defined(_WIN32)
  wchar_t self[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  return (std::filesystem::path(std::wstring(self, n)).parent_path() / configured).string();
#else
  return configured;
#endif
}

// The file name a copied program needs to stay startable.
inline constexpr const char* kProgramSuffix =
#if defined(_WIN32)
    ".exe";
#else
    "";
#endif

inline void setEnvironment(const char* name, const char* value) {
#if defined(_WIN32)
  ::_putenv_s(name, value);
#else
  ::setenv(name, value, 1);
#endif
}

inline void unsetEnvironment(const char* name) {
#if defined(_WIN32)
  ::_putenv_s(name, "");
#else
  ::unsetenv(name);
#endif
}

// Chooses what the fake program does (see fake_espeak.cpp) for as long as it lives.
class FakeMode {
 public:
  explicit FakeMode(const char* mode) { setEnvironment("TALVOX_FAKE_ESPEAK", mode); }
  ~FakeMode() { unsetEnvironment("TALVOX_FAKE_ESPEAK"); }
  FakeMode(const FakeMode&) = delete;
  FakeMode& operator=(const FakeMode&) = delete;
};

}  // namespace talvox::testing

#endif  // TALVOX_TESTS_TEST_PROGRAMS_H
