// Arbitrary bytes as a binary lexicon: no crash, no read outside the data, and every entry read is
// found again with the pronunciation of its last occurrence.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "phonemizer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  talvox::Phonemizer phonemizer;
  const bool loaded = phonemizer.LoadLexiconBinary(data, size);

  // A plain reading of the same rules, as the oracle.
  std::map<std::string, std::string> expected;
  if (size >= 4) {
    const std::uint32_t count =
        data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
    std::size_t pos = 4;
    bool clean = true;
    for (std::uint32_t i = 0; i < count && pos < size; ++i) {
      if (size - pos < 2) {
        clean = false;
        break;
      }
      const std::size_t wordLength = data[pos] | (data[pos + 1] << 8);
      if (size - pos - 2 < wordLength) {
        clean = false;
        break;
      }
      std::string word(reinterpret_cast<const char*>(data + pos + 2), wordLength);
      pos += 2 + wordLength;
      if (size - pos < 2) {
        clean = false;
        break;
      }
      const std::size_t ipaLength = data[pos] | (data[pos + 1] << 8);
      if (size - pos - 2 < ipaLength) {
        clean = false;
        break;
      }
      expected[word] = std::string(reinterpret_cast<const char*>(data + pos + 2), ipaLength);
      pos += 2 + ipaLength;
    }
    if (loaded != clean) __builtin_trap();
  } else if (loaded) {
    __builtin_trap();
  }
  if (phonemizer.lexicon().size() != expected.size()) __builtin_trap();
  for (const auto& [word, ipa] : expected) {
    if (phonemizer.lexicon().find(word) != ipa) __builtin_trap();
  }
  phonemizer.PhonemizeText("hello, world. a x-ray");
  return 0;
}
