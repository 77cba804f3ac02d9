// Starting the external eSpeak NG program and reading what it prints.
#ifndef TALVOX_ESPEAK_RUNNER_H
#define TALVOX_ESPEAK_RUNNER_H

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace talvox {

struct CaptureLimits {
  // For the output to end, and again for the program to exit after that; then it is killed.
  std::chrono::milliseconds timeout{5000};
  // More output than this is not IPA for any text we pass: the program is killed.
  std::size_t maxOutputBytes = std::size_t{32} * 1024 * 1024;
};

// Runs `argv[0]` with exactly these arguments (no shell, no search of PATH), standard input empty,
// standard output and standard error into one pipe; the program and everything it started is killed
// when the limits are passed (a process group here, a job object on Windows). Everything it printed (each
// read chunk up to its first NUL); empty when it could not be started, was killed, or printed nothing.
std::string RunCapture(const std::vector<std::string>& argv, const CaptureLimits& limits = {});

// Arguments of an eSpeak NG run: IPA of `text` with `voice`, no audio. The text follows "--", so a
// text that begins with "-" is never read as an option.
std::vector<std::string> espeakArguments(std::string_view path, std::string_view voice,
                                         std::string_view text);

// One argument quoted by the Windows command-line rules, so the program's parser gives it back
// unchanged whatever it holds: double quotes around it, a backslash before every inner double
// quote, and each run of backslashes before a double quote or the closing quote doubled.
std::string quoteWindowsArgument(std::string_view argument);

// The command line that starts `argv[0]` with exactly these arguments on Windows: the program in
// double quotes, then every argument through quoteWindowsArgument.
std::string windowsCommandLine(const std::vector<std::string>& argv);

// Removes "\n", "\r" and spaces from both ends.
std::string_view trimEspeakOutput(std::string_view output) noexcept;

// The lines eSpeak NG printed, one per clause it read, each trimmed like the whole; none when it
// printed nothing but blanks.
std::vector<std::string_view> espeakOutputLines(std::string_view output);

}  // namespace talvox

#endif  // TALVOX_ESPEAK_RUNNER_H
