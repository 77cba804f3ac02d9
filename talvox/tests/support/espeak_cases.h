// Texts and limits shared by the eSpeak runner's tests on every platform.
#ifndef TALVOX_TESTS_ESPEAK_CASES_H
#define TALVOX_TESTS_ESPEAK_CASES_H

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "espeak_runner.h"

namespace talvox::testing {

// Short enough to keep the runs that must be cut off quick, long enough for a program to start on a
// loaded machine (or under a sanitizer; a Windows program under Wine takes longer).
#if defined(_WIN32)
inline const CaptureLimits kLimits{std::chrono::seconds(5), 1 << 20};
#else
inline const CaptureLimits kLimits{std::chrono::seconds(2), 1 << 20};
#endif

// The fake's "args" answer: each argument as "<length>:<bytes>;".
inline std::vector<std::string> decodeArguments(std::string_view out) {
  std::vector<std::string> args;
  while (!out.empty()) {
    const std::size_t colon = out.find(':');
    const std::size_t length = std::stoul(std::string(out.substr(0, colon)));
    args.emplace_back(out.substr(colon + 1, length));
    out.remove_prefix(colon + 1 + length + 1);
  }
  return args;
}

inline const std::string kAwkwardTexts[] = {
    "say \"hi\"",
    "ends in a backslash\\",
    R"(slash before quote\"x)",
    R"(two\\"three\\\)",
    "-v en-gb --version",
    "--",
    "",
    "$(touch pwned) `touch pwned`; rm -rf / | cat > out & exit",
    "'single' and \"double\" \t tab\nnew line",
    R"(C:\path\to\)",
    "\"",
};

}  // namespace talvox::testing

#endif  // TALVOX_TESTS_ESPEAK_CASES_H
