// Arbitrary bytes as a voice configuration, then as IPA through the map it gave.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "debug_log.h"
#include "phonemizer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  talvox::DebugCapture quiet;
  talvox::Phonemizer phonemizer;
  try {
    phonemizer.ParsePhonemeIdMap(text);
  } catch (const std::invalid_argument&) {
    return 0;  // a "\u" escape without digits: the initialisation reports it
  }
  const auto ids = phonemizer.PhonemesToIds(text);
  if (ids.size() < 3) __builtin_trap();
  return 0;
}
