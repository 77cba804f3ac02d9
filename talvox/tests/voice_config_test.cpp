/*
 * Checks the scanner that reads the phoneme id map out of a voice configuration, and the
 * conversion of IPA text to model ids that rests on it. Short literal texts pin down the scanner's
 * own rules, including input that is not valid JSON. Whole configurations are read by
 * nlohmann::json as well, and the two results are compared entry by entry. The conversion tests
 * parse a map first, because PhonemesToIds works from the map and special ids its Phonemizer
 * holds.
 */
#include "voice_config.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "debug_log.h"
#include "phonemizer.h"
#include "resources.h"
#include "support/lexicon_fixture.h"
#include "support/stand_in_voices.h"

namespace talvox {
namespace {

using Ids = std::vector<std::int32_t>;
using Ids64 = std::vector<std::int64_t>;

// Copies by pointer and length, so the bytes need no terminator and a zero byte would not cut the
// text short.
std::string resourceText(int id) {
  const auto bytes = findResource(id);
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The map text goes in unchanged, which lets a test pass malformed maps inside an otherwise
// complete object.
std::string configWithMap(std::string_view map) {
  return std::string("{\"phoneme_id_map\": ") + std::string(map) + "}";
}

TEST(ParsePhonemeIdMap, ScannerRules) {
  Phonemizer p;
  ASSERT_TRUE(
      p.ParsePhonemeIdMap(configWithMap(R"({"\"": [150], "\u0251": [51], "a": [14], "b": [3,4], "c": [3, 4],
      "d": [3 ,4], "e": [
        7,
        8
      ], "f": [], "g": [x], "h": [-5], "\\": [9], "\q": [12]})")));
  const PhonemeIdMap& map = p.phonemeIdMap();
  EXPECT_EQ(map.at("\""), Ids{150});
  EXPECT_EQ(map.at("ɑ"), Ids{51});
  EXPECT_EQ(map.at("a"), Ids{14});
  EXPECT_EQ(map.at("b"), (Ids{3, 4}));
  EXPECT_EQ(map.at("c"), (Ids{3, 4}));
  EXPECT_EQ(map.at("d"), Ids{3});  // a space before the comma ends the list
  // Line breaks before a number are skipped. The one after 8 does no harm, since no further number
  // follows it.
  EXPECT_EQ(map.at("e"), (Ids{7, 8}));
  EXPECT_FALSE(map.contains("f"));
  EXPECT_FALSE(map.contains("g"));
  EXPECT_EQ(map.at("h"), Ids{-5});
  EXPECT_EQ(map.at("\\"), Ids{9});
  EXPECT_EQ(map.at("q"), Ids{12});
  // Twelve keys go in. "f" has no ids and "g" has no number, so neither gets an entry and ten
  // remain.
  EXPECT_EQ(map.size(), 10U);
}

TEST(ParsePhonemeIdMap, UnicodeEscapes) {
  const struct {
    // Written as a raw literal, so the scanner and not the compiler resolves the escape.
    std::string_view key;
    // The expected UTF-8 bytes. A surrogate half is encoded like any other three-byte value: D83D
    // gives ED A0 BD and DE00 gives ED B8 80.
    std::string_view symbol;
  } cases[] = {
      {R"(\u0041)", "A"},
      {R"(\u00e6)", "æ"},
      {R"(\u0303)", "\u0303"},
      {R"(\u02C8x)", "ˈx"},
      {R"(\u12)", "u12"},                               // fewer than four bytes: the "u" stands for itself
      {R"(\u12zz)", "\x12"},                            // the leading hexadecimal digits give the value
      {R"(\ud83d\ude00)", "\xED\xA0\xBD\xED\xB8\x80"},  // each half on its own, not paired
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Phonemizer p;
    ASSERT_TRUE(p.ParsePhonemeIdMap(configWithMap("{\"" + std::string(c.key) + "\": [1]}")));
    EXPECT_EQ(p.phonemeIdMap().begin()->first, c.symbol);
  }
  Phonemizer p;
  // Four bytes follow the "u", but no hexadecimal digit leads them, so there is no value to take.
  // This case throws, while the texts in the Failures test return false.
  EXPECT_THROW(p.ParsePhonemeIdMap(configWithMap(R"({"\uzzzz": [1]})")), std::invalid_argument);
}

TEST(ParsePhonemeIdMap, SpecialIds) {
  Phonemizer p;
  ASSERT_TRUE(p.ParsePhonemeIdMap(configWithMap(R"({"_": [7], "^": [8, 9], "$": [10], "a": [1]})")));
  EXPECT_EQ(p.padId(), 7);
  // "^" lists 8 and 9, and the first one becomes the special id.
  EXPECT_EQ(p.bosId(), 8);
  EXPECT_EQ(p.eosId(), 10);
  // A map without them keeps the ones set before; the map itself is replaced.
  ASSERT_TRUE(p.ParsePhonemeIdMap(configWithMap(R"({"b": [2]})")));
  EXPECT_EQ(p.padId(), 7);
  EXPECT_FALSE(p.phonemeIdMap().contains("a"));
  Phonemizer fresh;
  ASSERT_TRUE(fresh.ParsePhonemeIdMap(configWithMap(R"({"b": [2]})")));
  // Before any map sets them, the special ids are pad 0, start 1 and end 2.
  EXPECT_EQ(fresh.padId(), 0);
  EXPECT_EQ(fresh.bosId(), 1);
  EXPECT_EQ(fresh.eosId(), 2);
}

TEST(ParsePhonemeIdMap, Failures) {
  const std::string cases[] = {
      R"({"phoneme_id_"})",  // 15 bytes, whatever it holds
      R"({"phonemes": {"a": [1]}})",
      R"({"phoneme_id_map": ["a", 1]})",  // no "{" after the key
      R"({"phoneme_id_map": {}})",
      R"({"phoneme_id_map": {"a": []}})",
      R"({"phoneme_id_map": {"a": [1)",  // no "]"
      R"({"phoneme_id_map": {"a)",
  };
  for (const std::string& config : cases) {
    Phonemizer p;
    // A map that yields no entry is a failure too, even when it is well-formed JSON such as {} or
    // {"a": []}.
    EXPECT_FALSE(p.ParsePhonemeIdMap(config)) << config;
    EXPECT_TRUE(p.phonemeIdMap().empty());
  }
}

TEST(ParsePhonemeIdMap, SectionEndsAtTheMatchingBrace) {
  Phonemizer p;
  ASSERT_TRUE(
      p.ParsePhonemeIdMap(R"({"phoneme_id_map": {"a": [1], "{": [2]}, "speaker_id_map": {"b": [3]}})"));
  // The brace inside the key "{" counts as well, so the section runs on past the map's end, and the
  // next quoted text is taken for a key of the map.
  EXPECT_EQ(p.phonemeIdMap().at("speaker_id_map"), Ids{3});
  ASSERT_TRUE(p.ParsePhonemeIdMap(R"({"phoneme_id_map": {"a": [1]}, "speaker_id_map": {"b": [3]}})"));
  EXPECT_EQ(p.phonemeIdMap().size(), 1U);
}

// The stand-in configurations (the tests' fixtures, and the built-in ones of a build without trained
// voices) read as JSON by a real parser, and the scanner agrees with it.
struct StandInConfig {
  int id;
  std::size_t symbols;
  int speakers;
  double lengthScale;
  const char* voice;
  // Whether the file has the "piper_version" and "language" keys.
  bool fullKeys;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StandInConfig. Without it, a failing case would print the struct as raw bytes.
void PrintTo(const StandInConfig& c, std::ostream* os) {
  *os << c.id;
}

// The scanner reads the same map as a JSON parser, with the standard special ids.
void expectScannerAgrees(const std::string& text) {
  const auto json = nlohmann::json::parse(text);
  Phonemizer p;
  ASSERT_TRUE(p.ParsePhonemeIdMap(text));
  const auto& jsonMap = json["phoneme_id_map"];
  // With equal sizes, finding each of the parser's symbols in the loop below also rules out extra
  // entries from the scanner.
  ASSERT_EQ(p.phonemeIdMap().size(), jsonMap.size());
  for (const auto& [symbol, ids] : jsonMap.items()) {
    ASSERT_TRUE(p.phonemeIdMap().contains(symbol)) << symbol;
    EXPECT_EQ(p.phonemeIdMap().at(symbol), ids.get<Ids>()) << symbol;
  }
  EXPECT_EQ(p.padId(), 0);
  EXPECT_EQ(p.bosId(), 1);
  EXPECT_EQ(p.eosId(), 2);
}

class StandInConfigs : public ::testing::TestWithParam<StandInConfig> {};

TEST_P(StandInConfigs, ValuesAndIdMap) {
  const StandInConfig& expected = GetParam();
  const auto text = LoadConfigFile(testing::standInConfigPath(expected.id).c_str());
  ASSERT_TRUE(text);
  const auto json = nlohmann::json::parse(*text);
  EXPECT_EQ(json["audio"]["sample_rate"], 22050);
  EXPECT_EQ(json["audio"]["quality"], "medium");
  EXPECT_EQ(json["espeak"]["voice"], expected.voice);
  // Exact comparison works here because the file's decimal text and the literal round to the same
  // double.
  EXPECT_EQ(json["inference"]["noise_scale"], 0.333);
  EXPECT_EQ(json["inference"]["length_scale"], expected.lengthScale);
  EXPECT_EQ(json["inference"]["noise_w"], 0.333);
  EXPECT_EQ(json["phoneme_type"], "espeak");
  EXPECT_EQ(json["num_symbols"], 256);
  EXPECT_EQ(json["num_speakers"], expected.speakers);
  EXPECT_EQ(json["speaker_id_map"].size(), static_cast<std::size_t>(expected.speakers));
  EXPECT_EQ(json.contains("piper_version"), expected.fullKeys);
  EXPECT_EQ(json.contains("language"), expected.fullKeys);
  EXPECT_EQ(json["phoneme_id_map"].size(), expected.symbols);
  expectScannerAgrees(*text);
}

// Each id becomes part of a test name, and GoogleTest needs those names to be unique, so no two
// entries may share an id.
INSTANTIATE_TEST_SUITE_P(Fixtures, StandInConfigs,
                         ::testing::Values(StandInConfig{kConfigAmerican, 161, 904, 1.0, "en", true},
                                           StandInConfig{kConfigBritish, 154, 109, 1.4, "en", true},
                                           StandInConfig{kConfigAmericanLarge, 161, 375, 1.0, "en", false}),
                         [](const auto& param) { return std::to_string(param.param.id); });

// The built-in configurations are the chosen voices' own files, byte for byte, whichever they are.
TEST(BuiltInConfigs, AreTheVoicesOwnFiles) {
  for (const BuiltInVoice& voice : kBuiltInVoices) {
    SCOPED_TRACE(voice.config);
    // The fallback text turns an unreadable file into an ordinary mismatch, and the loop goes on
    // to the next voice.
    EXPECT_EQ(resourceText(voice.config), LoadConfigFile(voice.configFile).value_or("(unreadable)"));
    expectScannerAgrees(resourceText(voice.config));
  }
}

TEST(BuiltInConfigs, AgreeOnSharedSymbols) {
  Phonemizer american, british, large, standIn, standInBritish;
  ASSERT_TRUE(american.ParsePhonemeIdMap(resourceText(kConfigAmerican)));
  ASSERT_TRUE(british.ParsePhonemeIdMap(resourceText(kConfigBritish)));
  ASSERT_TRUE(large.ParsePhonemeIdMap(resourceText(kConfigAmericanLarge)));
  ASSERT_TRUE(
      standIn.ParsePhonemeIdMap(*LoadConfigFile(testing::standInConfigPath(kConfigAmerican).c_str())));
  ASSERT_TRUE(
      standInBritish.ParsePhonemeIdMap(*LoadConfigFile(testing::standInConfigPath(kConfigBritish).c_str())));
  // One standard map: every symbol two of them share has the same ids in both.
  for (const Phonemizer* p : {&british, &large, &standIn, &standInBritish}) {
    for (const auto& [symbol, ids] : p->phonemeIdMap()) {
      if (american.phonemeIdMap().contains(symbol)) {
        EXPECT_EQ(american.phonemeIdMap().at(symbol), ids) << symbol;
      }
    }
  }
  // The loop above passes over symbols that the American map lacks, so this pair is compared
  // directly.
  for (const auto& [symbol, ids] : standIn.phonemeIdMap()) {
    if (british.phonemeIdMap().contains(symbol)) {
      EXPECT_EQ(british.phonemeIdMap().at(symbol), ids) << symbol;
    }
  }
  EXPECT_FALSE(standInBritish.phonemeIdMap().contains("g"));
  EXPECT_EQ(standIn.phonemeIdMap().at("g"), Ids{154});
}

class AmericanIds : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test converts text with an
  // empty map.
  void SetUp() override { ASSERT_TRUE(p.ParsePhonemeIdMap(resourceText(kConfigAmerican))); }
  Phonemizer p;
};

// The result is start, pad, then the ids of each symbol followed by a pad, then end. "a b" gives 1
// 0, 14 0, 3 0, 15 0, 2. One character can yield several symbols: "ã" gives 14 and 141, each with
// its own pad. Empty text leaves just 1 0 2.
TEST_F(AmericanIds, PhonemesToIds) {
  const struct {
    std::string_view ipa;
    Ids64 ids;
  } cases[] = {
      {"həlˈoʊ", {1, 0, 20, 0, 59, 0, 24, 0, 120, 0, 27, 0, 100, 0, 2}},
      {"a b", {1, 0, 14, 0, 3, 0, 15, 0, 2}},
      {"", {1, 0, 2}},
      {"ã", {1, 0, 14, 0, 141, 0, 2}},
      {"ṇǝ", {1, 0, 26, 0, 144, 0, 59, 0, 2}},
      {"a\xC9", {1, 0, 14, 0, 2}},  // a code point cut off at the end is dropped
      {"\xE2\x80", {1, 0, 2}},
  };
  for (const auto& c : cases) EXPECT_EQ(p.PhonemesToIds(c.ipa), c.ids) << c.ipa;
}

TEST_F(AmericanIds, MissingPhonemesAreLoggedPieceByPiece) {
  DebugCapture capture;
  // A missing symbol adds neither an id nor a pad, so "a" and "b" end up as neighbours.
  EXPECT_EQ(p.PhonemesToIds("a\nb€"), (Ids64{1, 0, 14, 0, 15, 0, 2}));
  // Each byte of the missing symbol is a message of its own in hexadecimal, so the three bytes of
  // "€" make three.
  EXPECT_EQ(capture.messages(),
            (std::vector<std::string>{"[Phonemizer] Missing phoneme: ", "0A ", "\n",
                                      "[Phonemizer] Missing phoneme: ", "E2 ", "82 ", "AC ", "\n"}));
}

TEST(PhonemesToIds, SpaceWithoutAnIdIsSkippedSilently) {
  Phonemizer p;
  ASSERT_TRUE(p.ParsePhonemeIdMap(configWithMap(R"({"_": [5], "^": [6], "$": [7], "a": [1, 2]})")));
  DebugCapture capture;
  // The pad follows a symbol's whole id list, not each id: "a" gives 1 2 and then one 5. The space
  // adds nothing.
  EXPECT_EQ(p.PhonemesToIds("a a"), (Ids64{6, 5, 1, 2, 5, 1, 2, 5, 7}));
  EXPECT_TRUE(capture.messages().empty());
}

TEST(IpaDecompositionTable, EntriesAndConcurrentFirstUse) {
  std::vector<std::thread> threads;
  // Sized before the threads start and not resized afterwards, because each thread holds a
  // reference to its own element. Separate elements need no lock.
  std::vector<std::string> seen(8);
  threads.reserve(seen.size());
  for (std::string& slot : seen) {
    threads.emplace_back([&slot] { slot = std::string(IpaDecompositionTable("õ").value_or("")); });
  }
  // The joins must come before the results are read, as they make the threads' writes visible
  // here.
  for (auto& t : threads) t.join();
  for (const auto& s : seen) EXPECT_EQ(s, "o\u0303");
  EXPECT_EQ(IpaDecompositionTable("ṛ"), "r\u0329");
  EXPECT_EQ(IpaDecompositionTable("ǝ"), "ə");
  EXPECT_EQ(IpaDecompositionTable("o"), std::nullopt);
  // "ə" is what "ǝ" is replaced with, and it has no entry itself, so that replacement is final
  // after one lookup.
  EXPECT_EQ(IpaDecompositionTable("ə"), std::nullopt);
}

TEST(LoadConfigFile, ReadsWholeFilesOnly) {
  testing::TempDir dir;
  const std::string text = R"({"phoneme_id_map": {"a": [1]}})";
  EXPECT_EQ(LoadConfigFile(dir.write("c.json", text).c_str()), text);
  // A missing file gives nullopt rather than an empty text, which is what the callers above test
  // for or replace.
  EXPECT_EQ(LoadConfigFile(dir.path("missing.json").c_str()), std::nullopt);
}

}  // namespace
}  // namespace talvox
