#include <cstdlib>

#include "system/user_profile.h"

namespace aerohub {

std::optional<std::filesystem::path> userProfileFolder() {
  // The narrow environment would pass the name through the ANSI code page and lose what it lacks.
  const wchar_t* profile = _wgetenv(L"USERPROFILE");
  if (profile == nullptr || *profile == L'\0') return std::nullopt;
  return std::filesystem::path(profile);
}

}  // namespace aerohub
