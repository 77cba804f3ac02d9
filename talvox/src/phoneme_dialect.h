#pragma once
// The trained voices learnt their phonemes from a later eSpeak NG than the one the build's lexicons
// come from. Where the two write the same sound differently, the lexicons are rewritten at build
// time into the voices' spelling, so every voice hears what it was trained on. One place, so the
// lexicon tool and the tests agree. Each rewrite is what the voices' own eSpeak NG writes.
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
    // American "or" ("four", "north"): the later eSpeak writes an open o before r.
    {"oːɹ", "ɔːɹ"},
    // "has been" inside a clause: the later eSpeak weakens it, as both write "have been" "hɐvbɪn".
    {"hˈazbiːn", "hɐzbɪn"},
}};

// Between a close front vowel and the vowel after it ("geothermal", "copy it") the later eSpeak
// writes a gliding j, where the earlier one has an empty phoneme: with a separator between
// phonemes, two separators in a row. Other empty phonemes (a syllabic schwa's, "separate"
// "sˈɛp__ɹət", or a pause) have no sound. Takes the separated IPA, gives it joined.
inline std::string joinPhonemes(std::string_view separated, char separator) {
  const auto afterCloseFrontVowel = [](std::string_view s) {
    if (s.ends_with("ː")) s.remove_suffix(std::string_view("ː").size());
    return s.ends_with("i") || s.ends_with("ɪ");
  };
  std::string out;
  out.reserve(separated.size());
  for (std::size_t i = 0; i < separated.size(); ++i) {
    if (separated[i] != separator) {
      out += separated[i];
    } else if (i + 1 < separated.size() && separated[i + 1] == separator) {
      // At a word's end it is a pause.
      const bool inWord = i + 2 < separated.size() && separated[i + 2] != ' ';
      if (inWord && afterCloseFrontVowel(out)) out += "ʲ";
      ++i;
    }
  }
  return out;
}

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
