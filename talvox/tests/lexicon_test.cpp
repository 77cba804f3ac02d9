/*
 * Checks how word lists are loaded, from memory, from binary or text files and from the built-in
 * resources, and how words are then looked up. Most tests build bytes or text from a few entries,
 * load them into a fresh Phonemizer and query its lexicon; one drives the Lexicon table directly.
 * Pronunciations found after a binary load point into the caller's bytes, so those bytes must
 * outlive the Phonemizer, which is why they are declared first.
 */
#include "lexicon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phonemizer.h"
#include "resources.h"
#include "support/lexicon_fixture.h"

namespace talvox {
namespace {

using testing::binaryLexicon;
using testing::Entries;
using testing::TempDir;

// Copies the view into a string but keeps "not found" apart from "found with an empty
// pronunciation", which are different answers.
std::optional<std::string> find(const Phonemizer& p, std::string_view word) {
  const auto ipa = p.lexicon().find(word);
  if (!ipa) return std::nullopt;
  return std::string(*ipa);
}

// Gives distinct keys in order: numbered(2) is word0/ipa0 and word1/ipa1.
Entries numbered(int n) {
  Entries entries;
  for (int i = 0; i < n; ++i) entries.emplace_back("word" + std::to_string(i), "ipa" + std::to_string(i));
  return entries;
}

// An empty word and an empty pronunciation are ordinary entries. Lookup is exact: neither the
// prefix "hell" nor the capitalised "Hello" matches "hello".
TEST(LexiconBinary, LoadsEveryEntryAndFindsOnlyThose) {
  const auto bytes =
      binaryLexicon({{"hello", "həlˈoʊ"}, {"x-ray", "ˈɛksɹˈeɪ"}, {"", "empty key"}, {"to", ""}});
  Phonemizer p;
  ASSERT_TRUE(p.LoadLexiconBinary(bytes.data(), bytes.size()));
  EXPECT_EQ(p.lexicon().size(), 4U);
  EXPECT_EQ(find(p, "hello"), "həlˈoʊ");
  EXPECT_EQ(find(p, "x-ray"), "ˈɛksɹˈeɪ");
  EXPECT_EQ(find(p, ""), "empty key");
  EXPECT_EQ(find(p, "to"), "");
  EXPECT_EQ(find(p, "hell"), std::nullopt);
  EXPECT_EQ(find(p, "Hello"), std::nullopt);
}

TEST(LexiconCompounds, WordsMadeOfEntries) {
  const auto bytes = binaryLexicon({{"front", "fɹˈʌnt"},
                                    {"cover", "kˈʌvə"},
                                    {"covers", "kˈʌvəz"},
                                    {"royalty", "ɹˈɔɪəlti"},
                                    {"free", "fɹˈiː"},
                                    {"fro", "fɹˈəʊ"},
                                    {"ntcover", "wrong"},
                                    {"up", "ˈʌp"},
                                    {"wind", "wˈɪnd"}});
  Phonemizer p;
  ASSERT_TRUE(p.LoadLexiconBinary(bytes.data(), bytes.size()));
  // "frontcover" could also split into "fro" and "ntcover", whose reading "wrong" would show that
  // the shorter first part was taken. Empty parts around hyphens are skipped, so "-free-" is just
  // "free", while "-" has no part left and fails. "windy" fails because "y" is no entry.
  const struct {
    std::string_view word;
    std::optional<std::string> ipa;
  } cases[] = {
      {"frontcover", "fɹˈʌntkʌvə"},       // the longest first part; the second gives up its stress
      {"royalty-free", "ɹˈɔɪəltifɹˈiː"},  // parts joined by a hyphen keep theirs
      {"-free-", "fɹˈiː"},
      {"covers'", "kˈʌvəz"},  // a plural's possessive
      {"'", std::nullopt},
      {"royalty-freely", std::nullopt},  // every part must be an entry
      {"upwind", std::nullopt},          // a part of two letters is no part
      {"windy", std::nullopt},
      {"-", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(p.lexicon().findCompound(c.word), c.ipa) << c.word;
}

TEST(LexiconBinary, CountAndEndRules) {
  // The count is an upper limit: data may end early, but only between two entries. Entries read
  // before a bad end stay in the table, so a failed load can still have a size above 0.
  const Entries seven = numbered(7);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool loads;
    std::size_t entries;
  };
  std::vector<Case> cases;
  cases.push_back({"count 10, ends cleanly after 7", binaryLexicon(10, seven), true, 7});
  auto cutWord = binaryLexicon(10, numbered(8));
  // The 8th entry, word7/ipa7, takes 2 + 5 + 2 + 4 = 13 bytes. Cutting 8 leaves its length field
  // and "wor", 3 of the 5 letters promised.
  cutWord.resize(cutWord.size() - 8);  // inside the 8th entry's word
  cases.push_back({"count 10, cut inside the 8th entry", cutWord, false, 7});
  auto cutLength = binaryLexicon(10, seven);
  cutLength.push_back(5);  // one byte of the next word length
  cases.push_back({"cut inside a length field", cutLength, false, 7});
  auto trailing = binaryLexicon(3, seven);
  cases.push_back({"bytes after the counted entries are ignored", trailing, true, 3});
  cases.push_back({"count 0", binaryLexicon(0, seven), true, 0});
  cases.push_back({"only the count", binaryLexicon(5, {}), true, 0});
  cases.push_back({"three bytes", {1, 0, 0}, false, 0});
  auto wordPastEnd = binaryLexicon(1, {});
  // Lengths are two bytes, low byte first, so this announces a word of 10 bytes with only 2
  // present.
  wordPastEnd.insert(wordPastEnd.end(), {10, 0, 'a', 'b'});
  cases.push_back({"word length past the end", wordPastEnd, false, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Phonemizer p;
    EXPECT_EQ(p.LoadLexiconBinary(c.bytes.data(), c.bytes.size()), c.loads);
    EXPECT_EQ(p.lexicon().size(), c.entries);
  }
}

TEST(LexiconBinary, NullDataFails) {
  Phonemizer p;
  // The stated size would be enough for a count, so the null pointer itself has to be refused
  // before anything is read.
  EXPECT_FALSE(p.LoadLexiconBinary(nullptr, 100));
}

TEST(LexiconBinary, LaterDuplicateWins) {
  const auto bytes = binaryLexicon({{"read", "ɹˈiːd"}, {"lead", "lˈiːd"}, {"read", "ɹˈɛd"}});
  Phonemizer p;
  ASSERT_TRUE(p.LoadLexiconBinary(bytes.data(), bytes.size()));
  // Three entries make two words: the second "read" replaces the pronunciation of the first and
  // adds no slot.
  EXPECT_EQ(p.lexicon().size(), 2U);
  EXPECT_EQ(find(p, "read"), "ɹˈɛd");
}

TEST(LexiconBinary, HostileCountDoesNotReserveBeyondTheData) {
  // The count claims over four billion entries where one is present. The load succeeds because the
  // data ends cleanly, but the table must be sized by the data and not by the count.
  auto bytes = binaryLexicon(0xFFFFFFFFU, {{"a", "b"}});
  Phonemizer p;
  ASSERT_TRUE(p.LoadLexiconBinary(bytes.data(), bytes.size()));
  EXPECT_EQ(p.lexicon().size(), 1U);
  EXPECT_LE(p.lexicon().tableBytes(), 1024U);
}

// Many entries force the table through several growths and long probe runs.
TEST(LexiconTable, GrowsAndKeepsEveryEntry) {
  const Entries entries = numbered(50'000);
  const auto bytes = binaryLexicon(entries);
  Lexicon table;
  table.reset(bytes, Lexicon::Layout::kBinary);  // no reserve: grows while inserting
  // Skips the four-byte count. The table receives only the offset at which each entry begins and
  // reads the words back from `bytes`, so the offsets must match the layout exactly.
  std::size_t pos = 4;
  for (const auto& [word, ipa] : entries) {
    const auto offset = static_cast<std::uint32_t>(pos);
    table.insert({&offset, 1});
    // The 4 stands for the two length fields. word0/ipa0 takes 4 + 5 + 4 = 13 bytes, so the second
    // entry begins at 17.
    pos += 4 + word.size() + ipa.size();
  }
  ASSERT_EQ(table.size(), entries.size());
  for (const auto& [word, ipa] : entries) ASSERT_EQ(table.find(word), ipa) << word;
  // The first number past the end, then the prefix shared by all keys: neither may match after the
  // long probe runs.
  EXPECT_EQ(table.find("word50000"), std::nullopt);
  EXPECT_EQ(table.find("word"), std::nullopt);
}

TEST(LexiconText, ScansQuotedPairs) {
  TempDir dir;
  // Spacing around the colon and between pairs varies on purpose. "dangling" has no quoted value
  // and is dropped without failing the load, and the second "read" replaces the first, which
  // leaves four words.
  const std::string text =
      "{\n  \"hello\": \"həlˈoʊ\",\n  \"world\" : \"wˈɜːld\",\"read\":\"ɹˈiːd\", \"read\":\"ɹˈɛd\",\n"
      "  \"back\\\\\": \"slash\", \"dangling\": }";
  Phonemizer p;
  ASSERT_TRUE(p.LoadLexiconFile(dir.write("lexicon.json", text).c_str()));
  EXPECT_EQ(find(p, "hello"), "həlˈoʊ");
  EXPECT_EQ(find(p, "world"), "wˈɜːld");
  EXPECT_EQ(find(p, "read"), "ɹˈɛd");
  // No escapes: the backslashes are part of the word.
  EXPECT_EQ(find(p, "back\\\\"), "slash");
  EXPECT_EQ(p.lexicon().size(), 4U);
}

TEST(LexiconText, FailsWithoutACompletePair) {
  TempDir dir;
  // In turn: no pair at all, a value without quotes, a value that never closes, and no colon
  // between the two strings. A text load succeeds only if it finds at least one pair.
  for (const std::string text :
       {"{}", R"({"word": 5})", R"({"word": "unterminated)", R"({"word" "no colon"})"}) {
    SCOPED_TRACE(text);
    Phonemizer p;
    EXPECT_FALSE(p.LoadLexiconFile(dir.write("lexicon.json", text).c_str()));
  }
}

TEST(LexiconFile, ChoosesTheFormatByTheFirstByte) {
  TempDir dir;
  Phonemizer binary;
  ASSERT_TRUE(binary.LoadLexiconFile(dir.write("a.bin", binaryLexicon({{"runway", "ɹˈʌnweɪ"}})).c_str()));
  EXPECT_EQ(find(binary, "runway"), "ɹˈʌnweɪ");

  // A binary lexicon whose count begins with the byte "{" is read as text, and holds no pair.
  auto braced = binaryLexicon({{"runway", "ɹˈʌnweɪ"}});
  // Read as binary, this would still load, since a count of 123 with one entry ends cleanly. The
  // failure therefore shows that the text scan was chosen.
  braced[0] = '{';
  Phonemizer text;
  EXPECT_FALSE(text.LoadLexiconFile(dir.write("b.bin", braced).c_str()));
}

TEST(LexiconFile, UnreadableOrEmptyFails) {
  TempDir dir;
  Phonemizer p;
  EXPECT_FALSE(p.LoadLexiconFile(dir.path("missing.bin").c_str()));
  EXPECT_FALSE(p.LoadLexiconFile(dir.write("empty.bin", std::string()).c_str()));
  EXPECT_FALSE(p.LoadLexiconFile(dir.path("").c_str()));  // the folder itself
}

struct BuiltIn {
  int id;
  std::size_t minimumEntries;
  const char* hello;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BuiltIn.
// Without it, failing parameters would be printed as raw bytes.
void PrintTo(const BuiltIn& b, std::ostream* os) {
  *os << b.id;
}

class BuiltInLexicon : public ::testing::TestWithParam<BuiltIn> {};

TEST_P(BuiltInLexicon, LoadsInPlaceWithTheProjectsWords) {
  const auto bytes = findResource(GetParam().id);
  ASSERT_FALSE(bytes.empty());
  Phonemizer p;
  ASSERT_TRUE(p.LoadLexiconBinary(bytes.data(), bytes.size()));
  // A lower bound, so the word lists can grow without a change here.
  EXPECT_GE(p.lexicon().size(), GetParam().minimumEntries);
  EXPECT_EQ(find(p, "hello"), GetParam().hello);
  // The supplementary list: spelling alphabet and radio digits.
  EXPECT_EQ(find(p, "x-ray"), "ˈɛksɹˈeɪ");
  EXPECT_TRUE(find(p, "niner").has_value());
  EXPECT_TRUE(find(p, "juliett").has_value());
  EXPECT_TRUE(find(p, "squawk").has_value());
  EXPECT_EQ(find(p, "thousand"), "θˈaʊzɐnd");  // a reading given in the notation, in both lists
  // Pronunciations are views into the resource itself, not copies.
  const auto ipa = p.lexicon().find("hello");
  const auto* at = reinterpret_cast<const std::uint8_t*>(ipa->data());
  EXPECT_TRUE(at >= bytes.data() && at < bytes.data() + bytes.size());
}

// The last argument names each case by its resource id instead of its position. The names must be
// unique, so one id cannot be listed twice.
INSTANTIATE_TEST_SUITE_P(Resources, BuiltInLexicon,
                         ::testing::Values(BuiltIn{kLexiconAmerican, 600'000, "həlˈəʊ"},
                                           BuiltIn{kLexiconBritish, 600'000, "həlˈəʊ"}),
                         [](const auto& param) { return std::to_string(param.param.id); });

TEST(Resources, UnknownIdsAreEmptyAndIdsAreSixteenBit) {
  EXPECT_TRUE(findResource(9999).empty());
  EXPECT_TRUE(findResource(0).empty());
  // Adding 0x10000 leaves the low 16 bits as they were, so both calls must return the same bytes
  // at the same address.
  EXPECT_EQ(findResource(kConfigAmerican + 0x10000).data(), findResource(kConfigAmerican).data());
}

}  // namespace
}  // namespace talvox
