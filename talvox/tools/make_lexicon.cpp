// Builds a binary lexicon (u32 count, then u16 word length, word, u16 IPA length, IPA per entry)
// from a word list and the project's supplementary list, phonemized word by word with eSpeak NG's
// library. The command-line program gives other forms for some words, so the library it is. Each
// entry is rewritten into the trained voices' phoneme spelling (src/phoneme_dialect.h).
//
//   talvox_make_lexicon --config VOICE.onnx.json [--config ...] --words LIST --supplement LIST --output FILE
//
// The eSpeak NG voice is the one the voices were trained with, their configurations' "espeak"."voice"
// (all must name the same); --voice names one instead.
//
// The output is rebuilt only when its inputs change: a key over the word lists, the voice, the
// eSpeak NG version and its English dictionary is kept beside it, and a matching key leaves the
// file untouched (so nothing that embeds it is rebuilt either).
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "phoneme_dialect.h"

namespace {

// Changing how entries are made must change the key.
constexpr std::string_view kFormat = "talvox-lexicon 8";

struct Options {
  std::string voice, words, supplement, output;
  std::vector<std::string> configs;
};

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string lowerAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

std::string trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(" \t\r") - first + 1));
}

std::uint64_t fnv1a(std::uint64_t h, std::string_view bytes) {
  for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  return h;
}

// Between phonemes, so that the empty ones show (talvox::joinPhonemes).
constexpr char kSeparator = '_';

// The IPA of one word or phrase: eSpeak hands back one clause per call.
std::string phonemize(const std::string& text) {
  std::string ipa;
  const void* cursor = text.c_str();
  while (cursor != nullptr) {
    const char* clause =
        espeak_TextToPhonemes(&cursor, espeakCHARS_UTF8, espeakPHONEMES_IPA | (kSeparator << 8));
    if (clause == nullptr) break;
    const std::string part = trim(talvox::joinPhonemes(clause, kSeparator));
    if (part.empty()) continue;
    if (!ipa.empty()) ipa += ' ';
    ipa += part;
  }
  return ipa;
}

// eSpeak's own phoneme mnemonics, which show its pauses ("_:").
std::string mnemonics(const std::string& text) {
  std::string out;
  const void* cursor = text.c_str();
  while (cursor != nullptr) {
    const char* clause = espeak_TextToPhonemes(&cursor, espeakCHARS_UTF8, 0);
    if (clause == nullptr) break;
    if (!out.empty()) out += ' ';
    out += clause;
  }
  return out;
}

std::vector<std::string> splitWords(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The reading eSpeak gives `word` between the words `before` and `after`, in the voices' notation;
// nullopt when the words do not come back one for one (eSpeak ran two into one).
std::optional<std::string> readingBetween(const std::string& before, const std::string& word,
                                          const std::string& after) {
  const std::vector<std::string> tokens = splitWords(phonemize(before + " " + word + " " + after));
  const std::size_t at = splitWords(before).size();
  if (tokens.size() != at + 1 + splitWords(after).size()) return std::nullopt;
  return talvox::toVoiceDialect(tokens[at]);
}

// "word|suffix": a key no text can reach (talvox/src/context_rules.h).
std::string contextKey(const std::string& word, const std::string& suffix) {
  std::string key = word;
  key += '|';
  key += suffix;
  return key;
}

std::string upperAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// What a word tells eSpeak about the word after it, and whether eSpeak pauses before it, as flag
// letters (talvox/src/context_rules.h): each is found by a word whose reading shows it.
std::string wordFlags(const std::string& word) {
  std::string flags;
  const auto after = [&](const std::string& cue, const std::string& probe) {
    return readingBetween("cats " + cue, probe, "dogs");
  };
  const auto plain = [&](const std::string& probe) { return readingBetween("cats", probe, "dogs"); };
  const auto differs = [&](const std::string& probe) {
    const auto cued = after(word, probe);
    return cued && cued != plain(probe);
  };
  const std::vector<std::string> pausing = splitWords(mnemonics("cats dogs " + word + " dogs"));
  if (pausing.size() == 4 && pausing[1].ends_with("_:")) flags += 'b';
  if (pausing.size() == 4 && pausing[1].ends_with("_!")) flags += 'r';  // a short one ("while")
  const bool verb = differs("use");
  if (verb) flags += 'v';
  const bool verbS = differs("uses");
  if (verbS && !verb) flags += 's';
  if (verb && !verbS) flags += 't';  // a verb after it, but not one ending in s ("to uses")
  if (differs("produce")) flags += 'n';
  if (differs("read")) flags += 'p';
  if (!verb) {
    const auto passed = readingBetween("cats to " + word, "use", "dogs");
    if (passed && passed != plain("use")) flags += 'k';  // keeps what the word before it expects
  }
  return flags;
}

// The eSpeak NG voice that every configuration names; nullopt (and why, on standard error) otherwise.
std::optional<std::string> configurationsVoice(const std::vector<std::string>& configs) {
  std::optional<std::string> voice;
  std::string first;
  for (const std::string& path : configs) {
    const auto text = readFile(path);
    const nlohmann::json json = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    const nlohmann::json* named = nullptr;
    if (json.is_object() && json.contains("espeak") && json["espeak"].is_object() &&
        json["espeak"].contains("voice") && json["espeak"]["voice"].is_string()) {
      named = &json["espeak"]["voice"];
    }
    if (named == nullptr || named->get<std::string>().empty()) {
      std::cerr << "talvox_make_lexicon: " << path << " names no \"espeak\".\"voice\"\n";
      return std::nullopt;
    }
    const std::string name = named->get<std::string>();
    if (voice && *voice != name) {
      std::cerr << "talvox_make_lexicon: the configurations disagree on the eSpeak NG voice: " << first
                << " names " << *voice << ", " << path << " names " << name
                << "; pair the lexicon with voices of one notation, or give --voice\n";
      return std::nullopt;
    }
    voice = name;
    if (first.empty()) first = path;
  }
  return voice;
}

void putU16(std::string& out, std::size_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

int run(int argc, char** argv) {
  Options options;
  CLI::App app{
      "Builds a binary lexicon from a word list and the supplementary list with eSpeak NG's library.",
      "talvox_make_lexicon"};
  app.add_option("--config", options.configs,
                 R"(A voice configuration the lexicon is for; its "espeak"."voice" is the eSpeak NG voice)")
      ->check(CLI::ExistingFile);
  app.add_option("--voice", options.voice, "The eSpeak NG voice, in place of the configurations'");
  app.add_option("--words", options.words, "The word list")->required()->check(CLI::ExistingFile);
  app.add_option("--supplement", options.supplement, "The supplementary word list")
      ->required()
      ->check(CLI::ExistingFile);
  app.add_option("--output", options.output, "The lexicon to write")->required();
  CLI11_PARSE(app, argc, argv);
  if (options.voice.empty()) {
    if (options.configs.empty()) {
      std::cerr << "talvox_make_lexicon: give --config (or --voice)\n";
      return 2;
    }
    const auto voice = configurationsVoice(options.configs);
    if (!voice) return 1;
    options.voice = *voice;
  }
  const auto words = readFile(options.words);
  const auto supplement = readFile(options.supplement);
  if (!words || !supplement) {
    std::cerr << "talvox_make_lexicon: cannot read the word lists\n";
    return 1;
  }

  const char* dataPath = nullptr;
  const char* version = espeak_Info(&dataPath);
  if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT) < 0 ||
      espeak_SetVoiceByName(options.voice.c_str()) != EE_OK) {
    std::cerr << "talvox_make_lexicon: eSpeak NG has no voice " << options.voice << "\n";
    return 1;
  }
  std::uint64_t key = fnv1a(0xcbf29ce484222325ULL, kFormat);
  key = fnv1a(key, options.voice);
  for (const talvox::PhonemeRewrite& rewrite : talvox::kVoiceDialect) {
    key = fnv1a(fnv1a(key, rewrite.from), rewrite.to);
  }
  key = fnv1a(key, version != nullptr ? version : "");
  key = fnv1a(key, readFile(std::string(dataPath != nullptr ? dataPath : "") + "/en_dict").value_or(""));
  key = fnv1a(key, *words);
  key = fnv1a(key, *supplement);
  const std::string keyText = std::to_string(key) + "\n";
  const std::string keyPath = options.output + ".key";
  const std::string name = std::filesystem::path(options.output).filename().string();
  if (std::filesystem::exists(options.output) && readFile(keyPath) == keyText) {
    std::cout << name << ": up to date\n";
    return 0;
  }

  const auto started = std::chrono::steady_clock::now();
  // Word (lower case) to the text eSpeak reads for it; the supplement's entries win.
  std::map<std::string, std::string> sources;
  std::istringstream list(*words);
  for (std::string line; std::getline(list, line);) {
    line = trim(line);
    if (!line.empty()) sources.emplace(lowerAscii(line), lowerAscii(line));
  }
  std::size_t supplementCount = 0;
  std::set<std::string> supplementWords;
  std::istringstream extra(*supplement);
  for (std::string line; std::getline(extra, line);) {
    line = trim(line.substr(0, line.find('#')));
    if (line.empty() || line[0] == '@') continue;
    // "word" alone, or "word<TAB>what to say for it" where the spelling misleads eSpeak. A word is
    // read in lower case: "JetBlue" as one name, not as "Jet Blue".
    const auto tab = line.find('\t');
    const std::string written = trim(line.substr(0, tab));
    const std::string spoken = tab == std::string::npos ? lowerAscii(written) : trim(line.substr(tab + 1));
    if (written.find(' ') != std::string::npos) {
      // A name of several words ("Sun Country"): each word that no list has read yet.
      std::istringstream parts(written);
      for (std::string part; parts >> part;) sources.emplace(lowerAscii(part), lowerAscii(part));
    } else {
      sources.insert_or_assign(lowerAscii(written), spoken);
      supplementWords.insert(lowerAscii(written));
    }
    ++supplementCount;
  }

  // Words and pairs read by their place in a clause ("@ to", "@ of the"): the readings eSpeak gives
  // them between two words, before a consonant ("|c") and a vowel ("|v"), and last ("|e"), where
  // those differ from the word read alone (talvox/src/context_rules.h).
  std::istringstream contextList(*supplement);
  std::size_t contextCount = 0;
  const std::string before = phonemize("cats");
  for (std::string line; std::getline(contextList, line);) {
    line = trim(line.substr(0, line.find('#')));
    if (line.size() < 2 || line[0] != '@') continue;
    // Read as written ("I", the pronoun, is not the letter), kept in lower case.
    const std::string phrase = trim(line.substr(1));
    const std::size_t wordCount = static_cast<std::size_t>(std::count(phrase.begin(), phrase.end(), ' ')) + 1;
    const std::string alone = talvox::toVoiceDialect(phonemize(phrase));
    for (const auto& [suffix, after] :
         {std::pair<std::string, std::string>{"c", "dogs"}, {"v", "owls"}, {"e", ""}}) {
      std::istringstream parts(phonemize("cats " + phrase + (after.empty() ? "" : " " + after)));
      std::vector<std::string> tokens;
      for (std::string t; parts >> t;) tokens.push_back(t);
      const std::size_t middle = tokens.size() - 1 - (after.empty() ? 0 : 1);
      if (tokens.size() < 2 || tokens.front() != before || middle < 1) continue;
      // A pair is kept where eSpeak runs it into one word ("ɒvðə"), or reads its words otherwise
      // than each on its own ("such as" "sˈʌtʃ ɐz").
      if (wordCount > 2 || (wordCount == 2 && middle > 2)) continue;
      std::string reading;
      for (std::size_t i = 1; i <= middle; ++i) reading += (i > 1 ? " " : "") + tokens[i];
      reading = talvox::toVoiceDialect(reading);
      if (wordCount == 1 && reading == alone) continue;
      if (wordCount == 2 && middle == 2) {
        const std::vector<std::string> pairWords = splitWords(phrase);
        const auto first = readingBetween("cats", pairWords[0], "dogs");
        const auto second = readingBetween("cats", pairWords[1], after);
        if (!first || !second || reading == *first + " " + *second) continue;
      }
      sources.insert_or_assign(lowerAscii(phrase) + "|" + suffix, "[[" + reading + "]]");
      ++contextCount;
    }
    if (wordCount > 1) continue;
    const std::string word = lowerAscii(phrase);
    // First in its clause, some words keep a stress they give up inside one ("when").
    const auto mid = readingBetween("cats", word, "dogs");
    if (const auto first = splitWords(talvox::toVoiceDialect(phonemize(phrase + " dogs")));
        mid && first.size() == 2 && first[0] != *mid) {
      sources.insert_or_assign(word + "|a", "[[" + first[0] + "]]");
      ++contextCount;
    }
    if (const std::string flags = wordFlags(word); !flags.empty()) {
      sources.insert_or_assign(word + "|f", "[[" + flags + "]]");
      ++contextCount;
    }
    // Before a pause ("to which" "tʊ wˌɪtʃ"), where that differs from before a consonant.
    if (const auto paused = readingBetween("cats", word, "since dogs"); mid && paused && *paused != *mid) {
      sources.insert_or_assign(word + "|p", "[[" + *paused + "]]");
      ++contextCount;
    }
    // Read as a verb, a noun or a past form where the word before expects one ("to use": "jˈuːz").
    for (const auto& [suffix, cue] :
         {std::pair<std::string, std::string>{"xv", "we"}, {"xn", "the"}, {"xp", "has"}}) {
      const auto cued = readingBetween("cats " + cue, word, "dogs");
      if (!mid || !cued || *cued == *mid) continue;
      sources.insert_or_assign(contextKey(word, suffix), "[[" + *cued + "]]");
      ++contextCount;
    }
  }

  // A word of two or three letters written in capitals: eSpeak spells it in a clause of lower-case
  // words unless its dictionary has it ("GNU", but not "SID"), and reads some capitals otherwise
  // ("TO" "tuː"). "|u" holds the first reading, "|U" the one in a clause of capitals, where either
  // differs from the word's. The supplement's words are read as they are written there.
  std::size_t capitalsCount = 0;
  {
    std::vector<std::string> shortWords;
    for (const auto& entry : sources) {
      const std::string& word = entry.first;
      if (word.size() >= 2 && word.size() <= 3 && !supplementWords.contains(word) &&
          std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
        shortWords.push_back(word);
      }
    }
    for (const std::string& word : shortWords) {
      const auto mid = readingBetween("cats dogs", word, "dogs");
      if (!mid) continue;
      const std::string upper = upperAscii(word);
      for (const auto& [suffix, left, right] :
           {std::tuple<std::string, std::string, std::string>{"u", "cats dogs", "dogs"},
            {"U", "CATS DOGS", "DOGS"}}) {
        const auto capitals = readingBetween(left, upper, right);
        if (!capitals || *capitals == *mid) continue;
        sources.insert_or_assign(contextKey(word, suffix), "[[" + *capitals + "]]");
        ++capitalsCount;
      }
    }
  }

  std::string entries;
  std::uint32_t count = 0;
  std::size_t silent = 0;
  for (const auto& [word, spoken] : sources) {
    // "[[...]]": a reading made above, already IPA.
    const bool made = spoken.starts_with("[[") && spoken.ends_with("]]");
    const std::string ipa =
        made ? spoken.substr(2, spoken.size() - 4) : talvox::toVoiceDialect(phonemize(spoken));
    if (ipa.empty() || word.size() > 0xFFFF || ipa.size() > 0xFFFF) {
      ++silent;
      continue;
    }
    putU16(entries, word.size());
    entries += word;
    putU16(entries, ipa.size());
    entries += ipa;
    ++count;
  }
  std::string file;
  for (int shift = 0; shift < 32; shift += 8) file += static_cast<char>((count >> shift) & 0xFF);
  file += entries;

  const std::string temporary = options.output + ".partial";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    if (!out) {
      std::cerr << "talvox_make_lexicon: cannot write " << temporary << "\n";
      return 1;
    }
  }
  std::filesystem::rename(temporary, options.output);
  std::ofstream(keyPath, std::ios::trunc) << keyText;

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf(
      "%s: %u entries (%zu from the supplementary list, %zu readings in context, %zu of capitals, %zu "
      "words without phonemes), %.1f MB, "
      "%.1f s\n",
      name.c_str(), count, supplementCount, contextCount, capitalsCount, silent,
      static_cast<double>(file.size()) / 1e6, seconds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "talvox_make_lexicon: " << e.what() << "\n";
    return 1;
  }
}
