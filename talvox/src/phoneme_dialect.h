#pragma once
// The trained voices learnt their phonemes from a later eSpeak NG than the one the build's lexicons
// come from. Where the two write the same sound differently, the lexicons are rewritten at build
// time into the voices' spelling, so every voice hears what it was trained on. One place, so the
// lexicon tool and the tests agree.
#include <array>
#include <string>
#include <string_view>

namespace talvox {

struct PhonemeRewrite {
  std::string_view from;
  std::string_view to;
};

// Applied left to right, each over the whole entry.
inline constexpr std::array<PhonemeRewrite, 2> kVoiceDialect = {{
    // American "or" ("four", "north"): the voices were trained on an open o before r.
    {"oːɹ", "ɔːɹ"},
    // The reduced i of "wanted" and "descend": spoken as a plain ɪ, "United" and "descend" are heard.
    {"ᵻ", "ɪ"},
}};

inline std::string toVoiceDialect(std::string_view ipa) {
  std::string out(ipa);
  for (const PhonemeRewrite& rewrite : kVoiceDialect) {
    for (std::size_t pos = out.find(rewrite.from); pos != std::string::npos;
         pos = out.find(rewrite.from, pos + rewrite.to.size())) {
      out.replace(pos, rewrite.from.size(), rewrite.to);
    }
  }
  return out;
}

}  // namespace talvox
