// SplitPhrases on arbitrary bytes: it must never crash, and what it gives back must keep its
// promises whatever the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "synthesis.h"

namespace {

bool isMark(char c) {
  return c == '.' || c == '!' || c == '?';
}

// Every byte but spaces and sentence marks, in order.
std::string content(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c != ' ' && !isMark(c)) out.push_back(c);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto phrases = talvox::SplitPhrases(text);
  std::string joined;
  for (std::size_t i = 0; i < phrases.size(); ++i) {
    const auto& p = phrases[i];
    if (p.text.empty() || p.text.front() == ' ' || p.text.back() == ' ') std::abort();
    const bool closed = isMark(p.text.back());
    if (closed != (p.pauseSeconds == talvox::kSentencePauseSeconds)) std::abort();
    if (!closed && (p.pauseSeconds != 0.0F || i + 1 != phrases.size())) std::abort();
    // A mark only ever ends a phrase.
    for (std::size_t k = 0; k + 1 < p.text.size(); ++k) {
      if (isMark(p.text[k])) std::abort();
    }
    joined += p.text;
  }
  if (content(joined) != content(text)) std::abort();
  return 0;
}
