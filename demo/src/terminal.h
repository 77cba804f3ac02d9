#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace demo {

// The demo's output: step headings, lines, and blocks that refresh in place on a terminal (plain
// lines in a log).
class Terminal {
 public:
  Terminal();
  void heading(int step, const std::string& text);
  void line(const std::string& text);
  // A block that replaces the previous one in place on a terminal, and follows it elsewhere.
  void refresh(const std::vector<std::string>& lines);
  [[nodiscard]] bool tty() const { return tty_; }
  void error(const std::string& text);

 private:
  bool tty_;
  std::size_t shown_ = 0;
};

}  // namespace demo
