/*
 * Prints the demo's output, using ANSI escapes only when stdout is a terminal; the remembered size
 * of the last block lets refresh overwrite it.
 */
#include "terminal.h"

#include <cstdio>

#include "console.h"

namespace demo {

Terminal::Terminal() : tty_(stdoutIsTerminal()) {}

void Terminal::heading(int step, const std::string& text) {
  std::printf(tty_ ? "\n\033[1m== %d. %s\033[0m\n" : "\n== %d. %s\n", step, text.c_str());
  std::fflush(stdout);
  shown_ = 0;
}

void Terminal::line(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

void Terminal::refresh(const std::vector<std::string>& lines) {
  // Climbs back over the previous block; heading zeroes the count, so a new step's first block
  // starts below.
  if (tty_ && shown_ > 0) std::printf("\033[%zuA", shown_);
  for (const std::string& l : lines) std::printf(tty_ ? "\033[2K%s\n" : "%s\n", l.c_str());
  std::fflush(stdout);
  shown_ = tty_ ? lines.size() : 0;
}

void Terminal::error(const std::string& text) {
  std::fprintf(stderr, tty_ ? "\033[31merror:\033[0m %s\n" : "error: %s\n", text.c_str());
}

}  // namespace demo
