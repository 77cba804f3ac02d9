// Proves at build time that a voice configuration's phoneme id map has an id for every symbol the
// phonemizer can produce with a lexicon: each code point of its pronunciations, of the letter names
// and of the letter-to-sound rules. A missing one would be dropped from speech without a sound.
//
//   talvox_check_phonemes --lexicon FILE --config FILE [--config FILE ...] --stamp FILE
#include <cstdint>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "phonemizer.h"
#include "voice_config.h"

namespace {

// Gives nullopt only when the file cannot be opened; an empty file comes back as an empty string,
// which the callers must judge.
std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Symbol to one place it comes from, for the message.
using Symbols = std::map<std::string, std::string>;

// Splits the text into code points and records those without a decomposition; one that has parts
// is replaced by them, recursively, and is not recorded itself. This ends only if no decomposition
// leads back to its own symbol. The strings are copied into the map, and a symbol met again keeps
// its first origin.
void addSymbols(Symbols& symbols, std::string_view ipa, std::string_view origin) {
  for (std::size_t i = 0; i < ipa.size();) {
    // A sequence cut off at the end is clamped to what is left: a three-byte lead with one byte
    // remaining gives length 1.
    const std::size_t length =
        std::min(talvox::codePointLength(static_cast<unsigned char>(ipa[i])), ipa.size() - i);
    const std::string_view symbol = ipa.substr(i, length);
    i += length;
    const auto parts = talvox::IpaDecompositionTable(symbol);
    if (parts) {
      addSymbols(symbols, *parts, origin);
    } else {
      symbols.emplace(symbol, origin);
    }
  }
}

// Steps over the four-byte count and reads entries until the bytes end; false means one was cut
// short. Readings in context are entries like the others, so the flag letters stored under
// "word|f" count as symbols and need ids too.
bool addLexicon(Symbols& symbols, const std::string& bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (bytes.size() < 4) return false;
  std::size_t pos = 4;
  // Low byte first, as the lexicon builder writes it: 0x2C 0x01 is 300. It checks no bounds, so
  // each caller does so beforehand.
  const auto u16 = [&](std::size_t at) { return static_cast<std::size_t>(data[at] | (data[at + 1] << 8)); };
  while (pos < bytes.size()) {
    if (bytes.size() - pos < 2) return false;
    const std::size_t wordLength = u16(pos);
    // The extra 2 covers the IPA length field after the word, which is read next without another
    // check.
    if (bytes.size() - pos - 2 < wordLength + 2) return false;
    const std::string_view word(bytes.data() + pos + 2, wordLength);
    pos += 2 + wordLength;
    const std::size_t ipaLength = u16(pos);
    if (bytes.size() - pos - 2 < ipaLength) return false;
    addSymbols(symbols, std::string_view(bytes.data() + pos + 2, ipaLength), word);
    pos += 2 + ipaLength;
  }
  return true;
}

// Tries all 676 letter pairs, at the start of a word and after an "x". A rule that turns on more
// letters than that needs its own call here.
void addRules(Symbols& symbols) {
  for (char a = 'a'; a <= 'z'; ++a) {
    addSymbols(symbols, *talvox::LetterNameTable(a), std::string("letter name ") + a);
    for (char b = 'a'; b <= 'z'; ++b) {
      const std::string pair{a, b};
      // Both positions of each letter, and every digraph.
      addSymbols(symbols, talvox::Phonemizer::LetterToSound(pair), "rules for " + pair);
      addSymbols(symbols, talvox::Phonemizer::LetterToSound("x" + pair), "rules for x" + pair);
    }
  }
  // These go in directly, without the decomposition step.
  symbols.emplace(" ", "word separator");
  for (const char* mark : {"!", ",", ".", "?", ":", ";"}) symbols.emplace(mark, "punctuation");
}

}  // namespace

namespace {

int run(int argc, char** argv) {
  std::string lexiconPath;
  std::string stampPath;
  std::vector<std::string> configPaths;
  CLI::App app{"Proves that voice configurations have a phoneme id for every symbol a lexicon can produce.",
               "talvox_check_phonemes"};
  app.add_option("--lexicon", lexiconPath, "The binary lexicon")->required()->check(CLI::ExistingFile);
  app.add_option("--config", configPaths, "A voice configuration (repeatable)")
      ->required()
      ->check(CLI::ExistingFile);
  app.add_option("--stamp", stampPath, "The file written when every symbol has an id")->required();
  CLI11_PARSE(app, argc, argv);
  const auto lexicon = readFile(lexiconPath);
  Symbols symbols;
  // The lexicon goes in before the rules, so a symbol found in both is reported with a word as its
  // origin.
  if (!lexicon || !addLexicon(symbols, *lexicon)) {
    std::cerr << "talvox_check_phonemes: " << lexiconPath << " is not a readable binary lexicon\n";
    return 1;
  }
  addRules(symbols);

  // Missing ids are gathered rather than ending the run, so one run lists the gaps of the
  // configurations it reaches. An unusable configuration stops it at once.
  bool complete = true;
  for (const std::string& configPath : configPaths) {
    const auto config = readFile(configPath);
    const auto scan = config ? talvox::scanPhonemeIdMap(*config) : std::nullopt;
    if (!scan || scan->map.empty()) {
      std::cerr << "talvox_check_phonemes: " << configPath << " has no phoneme id map\n";
      return 1;
    }
    for (const auto& [symbol, origin] : symbols) {
      if (scan->map.contains(symbol)) continue;
      complete = false;
      std::cerr << configPath << ": no id for \"" << symbol << "\" (from " << origin << ")\n";
    }
  }
  if (!complete) return 1;
  // Reached only when every configuration covers every symbol. A failed check leaves an earlier
  // stamp as it was, so a build that compares file times runs the check again.
  std::ofstream(stampPath, std::ios::trunc) << symbols.size() << " symbols covered\n";
  std::cout << "phoneme ids cover all " << symbols.size() << " symbols of " << lexiconPath << "\n";
  return 0;
}

}  // namespace

// Turns an exception into a message and status 1, so the build step fails with a reason.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "talvox_check_phonemes: " << e.what() << "\n";
    return 1;
  }
}
