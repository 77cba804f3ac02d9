/*
 * Copies the environment's text into a path, so later changes to the environment don't affect it.
 */
#include <cstdlib>

#include "system/user_profile.h"

namespace aerohub {

std::optional<std::filesystem::path> userProfileFolder() {
  const char* profile = std::getenv("USERPROFILE");
  if (profile == nullptr || *profile == '\0') return std::nullopt;
  return std::filesystem::path(profile);
}

}  // namespace aerohub
