// The platform-neutral half of the eSpeak runner: its arguments, the Windows quoting and the reading
// of its output. RunCapture lives in espeak_runner_posix.cpp or espeak_runner_windows.cpp.
#include "espeak_runner.h"

namespace talvox {

std::vector<std::string> espeakArguments(std::string_view path, std::string_view voice,
                                         std::string_view text) {
  return {std::string(path), "-v", std::string(voice), "--ipa", "-q", "--", std::string(text)};
}

std::string quoteWindowsArgument(std::string_view argument) {
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    quoted += c;
    backslashes = 0;
  }
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

std::string windowsCommandLine(const std::vector<std::string>& argv) {
  std::string line;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    if (i == 0) {
      // The program is read up to the next double quote, with no escapes; no file name holds one.
      line += '"';
      line += argv[0];
      line += '"';
    } else {
      line += ' ';
      line += quoteWindowsArgument(argv[i]);
    }
  }
  return line;
}

std::string_view trimEspeakOutput(std::string_view output) noexcept {
  const auto strip = [](char c) { return c == '\n' || c == '\r' || c == ' '; };
  while (!output.empty() && strip(output.back())) output.remove_suffix(1);
  while (!output.empty() && strip(output.front())) output.remove_prefix(1);
  return output;
}

std::vector<std::string_view> espeakOutputLines(std::string_view output) {
  std::vector<std::string_view> lines;
  output = trimEspeakOutput(output);
  while (!output.empty()) {
    const std::size_t end = output.find('\n');
    lines.push_back(trimEspeakOutput(output.substr(0, end)));
    if (end == std::string_view::npos) break;
    output.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace talvox
