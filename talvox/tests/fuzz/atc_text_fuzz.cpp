// Arbitrary bytes as ATC text, in both styles: every digit comes out as words, and the bytes outside
// ASCII and the marks that end a sentence come out unchanged and in their order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "atc_text.h"

namespace {

std::string kept(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '!' || c == '?') out += c;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const talvox::AtcStyle style : {talvox::AtcStyle::kFaa, talvox::AtcStyle::kIcao}) {
    const std::string spoken = talvox::speakableAtcText(text, style);
    if (spoken.find_first_of("0123456789") != std::string::npos) __builtin_trap();
    if (kept(spoken) != kept(text)) __builtin_trap();
  }
  return 0;
}
