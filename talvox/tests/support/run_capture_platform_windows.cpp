/*
 * Answers for Windows, telling Wine apart by a function its ntdll.dll exports.
 */
#include "run_capture_platform.h"

#include <windows.h>

namespace talvox::testing {

// The exact file, never the same name with ".exe" added.
std::vector<std::string> platformUnstartable(const std::string& fake) {
  // Cuts the four characters of ".exe", which `fake` must end in.
  return {fake.substr(0, fake.size() - 4)};
}

bool processGone(std::int64_t pid) {
  HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return true;
  // A process handle is signaled once its process ends; the zero timeout asks without waiting.
  const bool ended = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  ::CloseHandle(process);
  return ended;
}

bool lingeringOutputArrives() {
  const bool underWine = ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return !underWine;
}

}  // namespace talvox::testing
