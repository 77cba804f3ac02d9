// Arbitrary bytes as what eSpeak NG printed (trimmed, then mapped to the ids of voice 1004), and as
// a text for the lexicon path (normalisation, tokens, letter rules).
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "debug_log.h"
#include "espeak_runner.h"
#include "phonemizer.h"

namespace {
talvox::Phonemizer* voice = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::ifstream in(TALVOX_FUZZ_CONFIG, std::ios::binary);
  const std::string config{std::istreambuf_iterator<char>(in), {}};
  voice = new talvox::Phonemizer;
  if (!voice->ParsePhonemeIdMap(config)) __builtin_trap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view output(reinterpret_cast<const char*>(data), size);
  talvox::DebugCapture quiet;
  const std::string_view ipa = talvox::trimEspeakOutput(output);
  if (!ipa.empty() && (ipa.front() == ' ' || ipa.back() == '\n')) __builtin_trap();
  if (voice->PhonemesToIds(ipa).size() > 2 * ipa.size() + 3) __builtin_trap();
  const std::string spoken = voice->PhonemizeText(output);
  if (!spoken.empty() && spoken.back() == ' ') __builtin_trap();
  return 0;
}
