/*
 * Builds the dump in two passes over the built-in voices. The first runs the fixed texts through a
 * local Phonemizer for each voice's lexicon and configuration; the second speaks one text per
 * voice through the exported functions. The first failure ends the dump and leaves what was
 * already written in the folder.
 */
#include "parity.h"

#include <cstdio>
#include <fstream>
#include <string_view>

#include "phonemizer.h"
#include "resources.h"
#include "talvox.h"

namespace talvox::testing {
namespace {

// Words of the lexicons, words only the letter rules know, numbers, punctuation and text beyond ASCII.
constexpr const char* kTexts[] = {
    "Hello, world.",
    "Cleared to land, runway two seven left.",
    "Speedbird 123, climb and maintain flight level 350!",
    "Qwxzyq blorptang frimble?",
    "Contact Heathrow Tower on 118.5; good day.",
    "Caf\xC3\xA9 na\xC3\xAFve r\xC3\xA9sum\xC3\xA9 \xE2\x80\x94 \xE2\x9C\x88",
    "NOTAM: RWY 09L/27R CLSD 2200-0600Z",
    // Readings by the place in a clause, pairs run together, names, compounds and the letter rules.
    "JetBlue four eight, descend to the ILS of the royalty-free frontcover, proceed direct ROBUC, UPS one.",
    "",
};

// Appends one line per text to `out`, or nothing when either resource fails to load, since both
// are loaded before the first line.
bool phonemizeAll(int lexicon, int config, std::ofstream& out) {
  const auto lexiconBytes = findResource(lexicon);
  const auto configBytes = findResource(config);
  Phonemizer phonemizer;
  if (!phonemizer.LoadLexiconBinary(lexiconBytes.data(), lexiconBytes.size()) ||
      !phonemizer.ParsePhonemeIdMap(
          std::string_view(reinterpret_cast<const char*>(configBytes.data()), configBytes.size()))) {
    std::fprintf(stderr, "parity: resources %d/%d did not load\n", lexicon, config);
    return false;
  }
  for (const char* text : kTexts) {
    const std::string ipa = phonemizer.PhonemizeText(text);
    // The empty text still gets its line, so every lexicon and configuration pair has the same
    // number of lines.
    out << lexicon << ' ' << config << '\t' << text << '\t' << ipa << '\t';
    for (const std::int64_t id : phonemizer.PhonemesToIds(ipa)) out << id << ' ';
    out << '\n';
  }
  return true;
}

}  // namespace

bool writeParityDump(const std::string& dir) {
  std::ofstream phonemes(dir + "/phonemes.txt", std::ios::binary | std::ios::trunc);
  for (const BuiltInVoice& voice : kBuiltInVoices) {
    if (!phonemizeAll(voice.lexicon, voice.config, phonemes)) return false;
  }
  for (const BuiltInVoice& voice : kBuiltInVoices) {
    const std::uint64_t handle = Talvox_LoadEmbeddedModel(voice.model, 22050);
    // A phonemizer that fails to initialize skips the synthesis and is reported as -1.
    const int code =
        Talvox_InitPhonemizerFromResource(voice.lexicon, voice.config) != TALVOX_OK
            ? -1
            : Talvox_TextToFile(handle, kParitySpeech, kParitySpeaker, kParityNoiseScale, kParityLengthScale,
                                kParityNoiseW, parityWav(dir, voice.model).c_str());
    // Comes before the check of the code, so a failed voice is shut down too and the next one
    // starts with its own load and setup.
    Talvox_Shutdown();
    if (code != TALVOX_OK) {
      std::fprintf(stderr, "parity: voice %d gave %d\n", voice.model, code);
      return false;
    }
  }
  // A stream keeps its failed state, so this one check also catches a file that did not open or an
  // earlier write that failed.
  return static_cast<bool>(phonemes.flush());
}

}  // namespace talvox::testing
