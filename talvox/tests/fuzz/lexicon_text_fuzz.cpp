// Arbitrary bytes as a text lexicon: the scan ends, stays inside the text, and keeps what it found.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "phonemizer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  talvox::Phonemizer phonemizer;
  const bool loaded = phonemizer.LoadLexiconText(std::vector<std::uint8_t>(data, data + size));
  if (loaded != (phonemizer.lexicon().size() != 0)) __builtin_trap();
  phonemizer.PhonemizeText("hello, world. a x-ray");
  return 0;
}
