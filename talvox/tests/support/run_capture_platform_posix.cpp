/*
 * Answers for Linux, reading a process's state from /proc.
 */
#include "run_capture_platform.h"

#include <fstream>

namespace talvox::testing {

std::vector<std::string> platformUnstartable(const std::string& /*fake*/) {
  return {};
}

bool processGone(std::int64_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string fields;
  std::getline(stat, fields);
  // The name in parentheses may hold ')' itself, so the state follows the last one: "7 (a)b) Z"
  // gives Z.
  const auto close = fields.rfind(')');
  return !stat || close == std::string::npos || fields.substr(close + 2, 1) == "Z";
}

bool lingeringOutputArrives() {
  return true;
}

}  // namespace talvox::testing
