// Talvox's side of the reference check (reference.py): for every line of text on standard input, the
// words it speaks, their IPA and the model ids of each phrase, as the library's text flow makes them.
//
//   talvox_phoneme_dump [--lexicon L --config C] [--style faa|icao|none] < texts
//
// The lexicon and configuration default to the first built-in voice's.
//
// Output, one line each: words TAB IPA TAB ids, the ids of one phrase space-separated and the
// phrases separated by " | ".
#include <cstdio>
#include <exception>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "built_in_voices.h"
#include "phonemizer.h"
#include "resources.h"
#include "synthesis.h"
#include "talvox.h"

namespace {

// The whole result of an export that writes into a buffer: a second call when the first was cut.
template <typename Call>
std::string fullText(Call call) {
  std::string buffer(4096, '\0');
  int32_t n = call(buffer.data(), static_cast<int32_t>(buffer.size()));
  if (n >= static_cast<int32_t>(buffer.size())) {
    buffer.assign(static_cast<std::size_t>(n) + 1, '\0');
    n = call(buffer.data(), static_cast<int32_t>(buffer.size()));
  }
  if (n < 0) return {};
  buffer.resize(static_cast<std::size_t>(n));
  return buffer;
}

std::string ipaOf(const std::string& text) {
  return fullText([&](char* out, int32_t size) { return Talvox_TextToIPA(text.c_str(), out, size); });
}

int run(int argc, char** argv) {
  int lexicon = kBuiltInVoices[0].lexicon;
  int config = kBuiltInVoices[0].config;
  std::string style = "faa";
  CLI::App app{"Talvox's words, IPA and phoneme ids for each line of standard input.", "talvox_phoneme_dump"};
  app.add_option("--lexicon", lexicon, "Built-in lexicon resource")->capture_default_str();
  app.add_option("--config", config, "Built-in voice configuration resource")->capture_default_str();
  app.add_option("--style", style, "The speakable rewrite first: faa, icao, or none")
      ->check(CLI::IsMember({"faa", "icao", "none"}))
      ->capture_default_str();
  CLI11_PARSE(app, argc, argv);

  if (Talvox_InitPhonemizerFromResource(lexicon, config) != TALVOX_OK) {
    std::cerr << "talvox_phoneme_dump: no lexicon " << lexicon << " with configuration " << config << "\n";
    return 1;
  }
  // The id map the library loaded, read from the same resource.
  talvox::Phonemizer ids;
  const std::span<const std::uint8_t> configBytes = talvox::findResource(config);
  if (!ids.ParsePhonemeIdMap(
          std::string_view(reinterpret_cast<const char*>(configBytes.data()), configBytes.size()))) {
    std::cerr << "talvox_phoneme_dump: configuration " << config << " has no phoneme id map\n";
    return 1;
  }
  const int32_t atcStyle = style == "icao" ? TALVOX_ATC_ICAO : TALVOX_ATC_FAA;

  for (std::string line; std::getline(std::cin, line);) {
    const std::string words = style == "none" ? line : fullText([&](char* out, int32_t size) {
      return Talvox_SpeakableAtcText(line.c_str(), atcStyle, out, size);
    });
    std::string idText;
    // Phrase by phrase, as the text flow speaks them.
    for (const talvox::Phrase& phrase : talvox::SplitPhrases(words)) {
      if (!idText.empty()) idText += " | ";
      bool first = true;
      for (const std::int64_t id : ids.PhonemesToIds(ipaOf(phrase.text))) {
        if (!first) idText += ' ';
        idText += std::to_string(id);
        first = false;
      }
    }
    std::cout << words << '\t' << ipaOf(words) << '\t' << idText << '\n';
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "talvox_phoneme_dump: " << e.what() << "\n";
    return 1;
  }
}
