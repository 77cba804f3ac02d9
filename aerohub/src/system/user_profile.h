#pragma once

#include <filesystem>
#include <optional>

namespace aerohub {

// The per-user folder named by USERPROFILE, read as the platform keeps it: bytes on Linux, wide
// characters on Windows, so a user name outside the ANSI code page still gives the right folder.
// Empty when the variable is unset or empty.
std::optional<std::filesystem::path> userProfileFolder();

// The bridge's data folder under a per-user folder: "<profile>/AppData/LocalLow/Halvern/Corvane".
inline std::filesystem::path dataFolderUnder(const std::filesystem::path& profile) {
  return profile / "AppData" / "LocalLow" / "Halvern" / "Corvane";
}

}  // namespace aerohub
