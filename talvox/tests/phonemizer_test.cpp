#include "phonemizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "letter_rules.h"
#include "phoneme_dialect.h"
#include "resources.h"
#include "support/lexicon_fixture.h"
#include "text_normalization.h"

namespace talvox {
namespace {

using testing::binaryLexicon;

TEST(NormalizeText, KeepsLettersMarksAndSingleSpaces) {
  const struct {
    std::string_view in, out;
  } cases[] = {
      {"Hello, World.", "hello, world."},
      {"  Spaces \t\n here\r\v\f ", "spaces here"},
      {"Runway 27L!", "runway l!"},
      {"it's a half-way (point); \"really\"?", "it's a half-way point; really?"},
      {"Note: a program--to-day -- or", "note: a program to-day or"},  // a dash parts words
      {"café Zürich", "caf zrich"},  // bytes of 0x80 and above are never letters
      {"12345 $%&*", ""},
      {"", ""},
      {std::string_view("a\0b", 3), "ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(Phonemizer::NormalizeText(c.in), c.out) << c.in;
  EXPECT_EQ(normalizeText("The GNU  License; XYZ!", LetterCase::kKeep), "The GNU License; XYZ!");
}

// Each mark is a token of its own even in a run, and a space is a token too, so joining the tokens
// gives back the input. Apostrophe and hyphen belong to words, even when nothing else is there.
TEST(TokenizeText, WordsMarksAndSpaces) {
  EXPECT_EQ(Phonemizer::TokenizeText("wait... what?! x-ray o'clock"),
            (std::vector<std::string_view>{"wait", ".", ".", ".", " ", "what", "?", "!", " ", "x-ray", " ",
                                           "o'clock"}));
  EXPECT_EQ(Phonemizer::TokenizeText("-'"), (std::vector<std::string_view>{"-'"}));
  EXPECT_TRUE(Phonemizer::TokenizeText("").empty());
}

TEST(LetterToSound, RulesOfBothTables) {
  const struct {
    std::string_view word, ipa;
  } cases[] = {
      // Waypoint names, as the voices' runtime reads them: the first vowel stressed, in its notation.
      {"robuc", "ɹˈɒbʌk"},
      {"lendy", "lˈɛndi"},
      {"bosco", "bˈɒskəʊ"},        // a final o is long
      {"zorbflux", "zˈɔːbflʌks"},  // a vowel before an r that no vowel follows is long
      {"zorber", "zˈɔːbə"},        // and reduced once the stress is spent
      {"zorax", "zˈɒɹaks"},
      {"knight's", "nˈɪts"},  // kn, i, silent gh, t, nothing for the apostrophe, s
      {"gym", "dʒˈim"},       // g before y, y not first
      {"yes", "jˈɛs"},        // y first
      {"cat", "kˈat"},
      {"cell", "sˈɛll"},
      {"cycle", "sˈikl"},  // c before y soft, before l hard; a final e after a consonant is silent
      {"gas", "ɡˈas"},
      {"thoughts", "θˈaʊts"},
      {"whistle", "wˈɪstl"},
      {"queen", "kwˈiːn"},
      {"phrase", "fɹˈeɪs"},  // a vowel before one consonant and a silent final e is long
      {"dake", "dˈeɪk"},
      {"zume", "zjˈuːm"},
      {"hapie", "hˈeɪpaɪ"},  // and before a final "ie", which is "aɪ" after p
      {"lomie", "lˈəʊmi"},
      {"tekie", "tˈɛki"},   // but not e
      {"camrn", "kˈamən"},  // an r between consonants is a syllable
      {"kelrd", "kˈɛləd"},
      {"wrong", "ɹˈɒŋ"},
      {"chick", "tʃˈɪk"},
      {"shawl", "ʃˈɔːl"},
      {"rain", "ɹˈeɪn"},
      {"boys", "bˈɔɪs"},
      {"food", "fˈuːd"},
      {"box", "bˈɒks"},
      {"be", "bˈɛ"},  // the only vowel is not silent
      {"qq", ""},
      {"gh-q'", ""},
      {"'", ""},
      {"-", ""},
      {"THINK", "θˈɪnk"},  // upper case reads like lower case; "nk" is no digraph
  };
  for (const auto& c : cases) EXPECT_EQ(Phonemizer::LetterToSound(c.word), c.ipa) << c.word;
}

TEST(LetterNameTable, EveryLetterAndNothingElse) {
  const std::string_view names[] = {"ˈeɪ",   "bˈiː",       "sˈiː",  "dˈiː", "ˈiː", "ˈɛf",  "dʒˈiː",
                                    "ˈeɪtʃ", "ˈaɪ",        "dʒˈeɪ", "kˈeɪ", "ˈɛl", "ˈɛm",  "ˈɛn",
                                    "ˈəʊ",   "pˈiː",       "kjˈuː", "ˈɑː",  "ˈɛs", "tˈiː", "jˈuː",
                                    "vˈiː",  "dˈʌbəljˌuː", "ˈɛks",  "wˈaɪ", "zˈiː"};
  for (char c = 'a'; c <= 'z'; ++c) {
    EXPECT_EQ(LetterNameTable(c), names[c - 'a']) << c;
    EXPECT_EQ(LetterNameTable(static_cast<char>(c - 'a' + 'A')), names[c - 'a']) << c;
  }
  for (const char c : {'0', '\'', '-', ' ', '\xC3'}) EXPECT_EQ(LetterNameTable(c), std::nullopt);
}

// The glides and r that link a word to a vowel after it, as the voices' eSpeak writes them.
TEST(AppendLink, GlidesAndRBeforeAVowel) {
  const struct {
    std::string_view ipa, word, next, out;
  } cases[] = {
      {"θɹˈiː", "three", "ˈeɪt", "θɹˈiːʲ"},
      {"kˈɒpɪ", "copy", "ɪt", "kˈɒpɪʲ"},
      {"sˈeɪ", "say", "ɪt", "sˈeɪ"},  // no glide after eɪ or ɔɪ
      {"bˈɔɪ", "boy", "ˈɒn", "bˈɔɪ"},
      {"mˈɒdɪfˌaɪ", "modify", "and", "mˈɒdɪfˌaɪʲ"},  // aɪ glides into an open vowel only
      {"flˈaɪ", "fly", "ˈʌp", "flˈaɪʲ"},
      {"flˈaɪ", "fly", "ˈɪt", "flˈaɪ"},
      {"flˈaɪ", "fly", "ˈəʊvə", "flˈaɪ"},
      {"baɪ", "by", "an", "baɪ"},  // nor where neither has a stress
      {"baɪ", "by", "ˈʌðəz", "baɪʲ"},
      {"ˈeəɹiə", "area", "ɒv", "ˈeəɹiəɹ"},  // a final schwa takes an r, spelled or not
      {"sˈɒftweə", "software", "and", "sˈɒftweəɹ"},
      {"spˈɑː", "spa", "ɒv", "spˈɑːɹ"},   // so does ɑː
      {"fˈɔː", "four", "ˈeɪt", "fˈɔːɹ"},  // another long vowel only where an r is spelled
      {"lˈɔː", "law", "ɒv", "lˈɔː"},
      {"jˈuː", "you", "ˈɔː", "jˈuː"},
      {"θɹˈiː", "three", "dˈɒɡz", "θɹˈiː"},  // a consonant after it: nothing
      {"θɹˈiː", "three", "", "θɹˈiː"},
  };
  for (const auto& c : cases) {
    std::string ipa(c.ipa);
    appendLink(ipa, c.word, c.next);
    EXPECT_EQ(ipa, c.out) << c.word << " " << c.next;
  }
}

TEST(VoiceDialect, RewritesEveryOccurrenceAndNothingElse) {
  const struct {
    std::string_view in, out;
  } cases[] = {
      {"fˈoːɹ", "fˈɔːɹ"},
      {"nˈoːɹθ mˈoːɹ ɹᵻpˈiːtᵻd", "nˈɔːɹθ mˈɔːɹ ɹᵻpˈiːtᵻd"},  // the later eSpeak keeps the reduced i
      {"ɡˈoːl kˈɔːɹt", "ɡˈoːl kˈɔːɹt"},        // a long o before anything but r, and the target itself
      {"ɪt hˈazbiːn dˈʌn", "ɪt hɐzbɪn dˈʌn"},  // "has been" run into one word, weak
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(toVoiceDialect(c.in), c.out) << c.in;
}

// eSpeak NG's phonemes with a separator between them, as the lexicon tool asks for them.
TEST(VoiceDialect, AnEmptyPhonemeBetweenVowelsIsTheGlide) {
  const struct {
    std::string_view in, out;
  } cases[] = {
      {"h_ˈɛ_l_i__ə", "hˈɛliʲə"},                          // "hellier": i, then ə
      {"p_ɹ_ˌɛ_z_b_ɪ_t_ˈiə_ɹ_i__əl", "pɹˌɛzbɪtˈiəɹiʲəl"},  // the diphthong iə has none
      {"dʒ_ˌiː__əʊ_θ_ˈɜː_m_əl", "dʒˌiːʲəʊθˈɜːməl"},
      {"k_l_ˈiə_d t_ə", "klˈiəd tə"},   // words stay apart
      {"__ə", "ə"},                     // nothing to glide from
      {"s_ˈɛ_p__ɹ_ə_t", "sˈɛpɹət"},     // a syllabic schwa's empty phoneme is no glide
      {"s_ˈɒ_f_t_w_eə__", "sˈɒftweə"},  // nor is a pause after a word
      {"ˈ_ɛ_n_i__ s_ˈɪ_n_s", "ˈɛni sˈɪns"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(joinPhonemes(c.in, '_'), c.out) << c.in;
}

// The lexicons are rewritten when they are built; the rules of this file must already be in the
// voices' spelling.
TEST(VoiceDialect, BuiltInLexiconsAndRulesAreInIt) {
  for (const int id : {kLexiconAmerican, kLexiconBritish}) {
    const auto bytes = findResource(id);
    ASSERT_GT(bytes.size(), 4U) << id;
    std::size_t entries = 0;
    for (std::size_t pos = 4; pos + 2 <= bytes.size(); ++entries) {
      std::string_view fields[2];
      for (std::string_view& field : fields) {
        const std::size_t length = bytes[pos] | (bytes[pos + 1] << 8);
        ASSERT_LE(pos + 2 + length, bytes.size()) << id;
        field = {reinterpret_cast<const char*>(bytes.data() + pos + 2), length};
        pos += 2 + length;
      }
      ASSERT_EQ(toVoiceDialect(fields[1]), fields[1]) << id << " " << fields[0];
    }
    EXPECT_GT(entries, 100000U) << id;
  }
  for (char c = 'a'; c <= 'z'; ++c) EXPECT_EQ(toVoiceDialect(*LetterNameTable(c)), *LetterNameTable(c));
  const std::string allPairs = Phonemizer::LetterToSound("thshchngphwhckghknwrqueeeaoouowoioyaiayauaw");
  const std::string allLetters = Phonemizer::LetterToSound("abcdefghijklmnopqrstuvwxyzcegiy");
  EXPECT_EQ(toVoiceDialect(allPairs), allPairs);
  EXPECT_EQ(toVoiceDialect(allLetters), allLetters);
}

class SmallLexicon : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(phonemizer.LoadLexiconBinary(bytes.data(), bytes.size())); }

  const std::vector<std::uint8_t> bytes = binaryLexicon({{"hello", "həlˈoʊ"},
                                                         {"world", "wˈɜːld"},
                                                         {"a", "ə"},
                                                         {"i", "aɪ"},
                                                         {"x-ray", "ˈɛksɹˈeɪ"},
                                                         {"o'clock", "əklˈɑːk"},
                                                         {"qq", ""},
                                                         {"colour", "kˈʌlə"},
                                                         {"organisation", "ˌɔːɡɐnaɪzˈeɪʃən"},
                                                         {"defences", "dɪfˈɛnsɪz"},
                                                         {"centre", "sˈɛntə"}});
  Phonemizer phonemizer;
};

TEST_F(SmallLexicon, LookupWordOrder) {
  EXPECT_EQ(phonemizer.LookupWord("a"), "ˈeɪ");  // the letter name beats the lexicon
  EXPECT_EQ(phonemizer.LookupWord("I"), "ˈaɪ");
  EXPECT_EQ(phonemizer.LookupWord("HeLLo"), "həlˈoʊ");
  EXPECT_EQ(phonemizer.LookupWord("X-Ray"), "ˈɛksɹˈeɪ");
  EXPECT_EQ(phonemizer.LookupWord("zorbflux"), "zˈɔːbflʌks");
  EXPECT_EQ(phonemizer.LookupWord("'"), "");
  // An unknown word without a vowel is spelled, stressed on its last letter; the lexicon still wins.
  EXPECT_EQ(phonemizer.LookupWord("KLM"), "kˌeɪˌɛlˈɛm");
  EXPECT_EQ(phonemizer.LookupWord("n-d'b"), "ˌɛndˌiːbˈiː");
  EXPECT_EQ(phonemizer.LookupWord("xw"), "ˌɛksdˈʌbəljˌuː");
  // Letter names link into the vowel of the next, as in every word.
  EXPECT_EQ(phonemizer.LookupWord("PNG"), "pˌiːʲˌɛndʒˈiː");
  EXPECT_EQ(phonemizer.LookupWord("rm"), "ˌɑːɹˈɛm");
  EXPECT_EQ(phonemizer.LookupWord("qq"), "");
  // A word the list has in its other spelling only.
  EXPECT_EQ(phonemizer.LookupWord("color"), "kˈʌlə");
  EXPECT_EQ(phonemizer.LookupWord("Organization"), "ˌɔːɡɐnaɪzˈeɪʃən");
  EXPECT_EQ(phonemizer.LookupWord("defenses"), "dɪfˈɛnsɪz");
  EXPECT_EQ(phonemizer.LookupWord("center"), "sˈɛntə");
  EXPECT_EQ(phonemizer.LookupWord("colorful"), Phonemizer::LetterToSound("colorful"));  // no such entry
}

// Spaces at the end are trimmed from the result but one at the start is not, so "qq", whose entry
// is empty, leaves a space in "qq world" and none in "world qq". Digits disappear before the
// split, which is why "Hello 27." keeps a space in front of its full stop.
TEST_F(SmallLexicon, PhonemizeTextJoinsWordsMarksAndSpaces) {
  const struct {
    std::string_view text, ipa;
  } cases[] = {
      {"Hello, world.", "həlˈoʊ, wˈɜːld."},
      {"Hello world", "həlˈoʊ wˈɜːld"},
      {"hello,world", "həlˈoʊ,wˈɜːld"},  // a space follows a mark only when the text had one
      {"Hello 27 world", "həlˈoʊ wˈɜːld"},
      {"Hello 27.", "həlˈoʊ ."},
      {"...", "..."},
      {"  hello  ", "həlˈoʊ"},
      {"I, a", "ˈaɪ, ˈeɪ"},
      {"x-ray o'clock", "ˈɛksɹˈeɪ əklˈɑːk"},
      {"qq world", " wˈɜːld"},  // an empty pronunciation still leaves its space
      {"world qq", "wˈɜːld"},
      {"1234 ###", ""},
      {"日本語", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(phonemizer.PhonemizeText(c.text), c.ipa) << c.text;
}

// The context rules over entries as the lexicon tool makes them (context_rules.h).
class ContextLexicon : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(phonemizer.LoadLexiconBinary(bytes.data(), bytes.size())); }

  const std::vector<std::uint8_t> bytes = binaryLexicon({
      {"and", "and"},
      {"and|f", "b"},
      {"three", "θɹˈiː"},
      {"eight", "ˈeɪt"},
      {"cats", "kˈats"},
      {"to", "tuː"},
      {"to|c", "tə"},
      {"to|f", "vt"},
      {"use", "jˈuːs"},
      {"use|xv", "jˈuːz"},
      {"uses", "jˈuːsɪz"},
      {"uses|xv", "jˈuːzɪz"},
      {"he", "hiː"},
      {"he|f", "s"},
      {"not", "nˌɒt"},
      {"not|f", "k"},
      {"the", "ðə"},
      {"the|f", "n"},
      {"we", "wiː"},
      {"we|f", "v"},
      {"has", "hɐz"},
      {"has|f", "p"},
      {"read", "ɹˈiːd"},
      {"read|xp", "ɹˈɛd"},
      {"produce", "pɹədjˈuːs"},
      {"produce|xn", "pɹˈɒdjuːs"},
      {"gnu", "ɡənˈuː"},
      {"gnu|u", "dʒˌiːʲˌɛnjˈuː"},
      {"sid", "sˈɪd"},
      {"it", "ɪt"},
      {"it|u", "ˌaɪtˈiː"},
      {"it|U", "ˌaɪtˈiː"},
      {"license", "lˈaɪsəns"},
      {"is", "ɪz"},
      {"free", "fɹˈiː"},
      {"when", "wˈɛn"},
      {"when|a", "wˌɛn"},
      {"when|c", "wɛn"},
      {"such", "sˈʌtʃ"},
      {"as", "az"},
      {"such as|c", "sˈʌtʃ ɐz"},
      {"to|p", "tʊ"},
      {"while", "wˌaɪl"},
      {"while|f", "r"},
  });
  Phonemizer phonemizer;
};

TEST_F(ContextLexicon, WhatTheWordBeforeExpects) {
  const struct {
    std::string_view text, ipa;
  } cases[] = {
      {"to use", "tə jˈuːz"},
      {"we use", "wiː jˈuːz"},
      {"the use", "ðə jˈuːs"},
      {"cats use", "kˈats jˈuːs"},
      {"to not use", "tə nˌɒt jˈuːz"},  // "not" passes the expectation on
      {"to uses", "tə jˈuːsɪz"},        // no verb ending in s after "to"
      {"we uses", "wiː jˈuːzɪz"},
      {"he uses", "hiː jˈuːzɪz"},  // a verb ending in s only
      {"he use", "hiː jˈuːs"},
      {"has read", "hɐz ɹˈɛd"},
      {"the produce", "ðə pɹˈɒdjuːs"},
      {"to, use", "tuː, jˈuːs"},  // a clause mark ends it
      {"to cats use", "tə kˈats jˈuːs"},
  };
  for (const auto& c : cases) EXPECT_EQ(phonemizer.PhonemizeText(c.text), c.ipa) << c.text;
}

TEST_F(ContextLexicon, FirstInTheClauseAndPairsOfTwoWords) {
  const struct {
    std::string_view text, ipa;
  } cases[] = {
      {"when cats", "wˌɛn kˈats"},  // first in its clause
      {"cats when cats", "kˈats wɛn kˈats"},
      {"cats, when cats", "kˈats, wˌɛn kˈats"},
      {"when eight", "wˈɛn ˈeɪt"},  // measured before a consonant only
      {"when", "wˈɛn"},
      {"cats such as cats", "kˈats sˈʌtʃ ɐz kˈats"},  // a pair read as two words, not as each alone
      {"cats as cats", "kˈats az kˈats"},
      {"cats such as and cats", "kˈats sˈʌtʃ ɐz and kˈats"},  // before a pause as before a consonant
  };
  for (const auto& c : cases) EXPECT_EQ(phonemizer.PhonemizeText(c.text), c.ipa) << c.text;
}

TEST_F(ContextLexicon, NoLinkIntoAPause) {
  const struct {
    std::string_view text, ipa;
  } cases[] = {
      {"three and", "θɹˈiːʲ and"},             // no pause before a clause's last word
      {"three and eight", "θɹˈiːʲ and ˈeɪt"},  // after the clause's first word: no pause
      {"cats three and eight", "kˈats θɹˈiː and ˈeɪt"},
      // Within two words of a pause, none.
      {"cats cats three and three and three and eight", "kˈats kˈats θɹˈiː and θɹˈiːʲ and θɹˈiː and ˈeɪt"},
      {"cats three, cats three and eight", "kˈats θɹˈiː, kˈats θɹˈiː and ˈeɪt"},
      {"cats to and cats", "kˈats tʊ and kˈats"},      // a word's reading before a pause
      {"cats to while cats", "kˈats tʊ wˌaɪl kˈats"},  // a short pause, after the first word too
      {"cats to while", "kˈats tə wˌaɪl"},             // but none before the last
  };
  for (const auto& c : cases) EXPECT_EQ(phonemizer.PhonemizeText(c.text), c.ipa) << c.text;
}

TEST_F(ContextLexicon, WordsInCapitals) {
  const struct {
    std::string_view text, ipa;
  } cases[] = {
      {"the GNU license is free", "ðə dʒˌiːʲˌɛnjˈuː lˈaɪsəns ɪz fɹˈiː"},      // spelled among lower case
      {"cats XQZ license is free", "kˈats ˌɛkskjˌuːzˈiː lˈaɪsəns ɪz fɹˈiː"},  // no entry: spelled
      {"the SID license is free", "ðə sˈɪd lˈaɪsəns ɪz fɹˈiː"},               // a word without "|u" is read
      {"GNU", "ɡənˈuː"},                                                      // too few lower-case letters
      {"the GNU", "ðə ɡənˈuː"},
      {"THE GNU LICENSE", "ðə ɡənˈuː lˈaɪsəns"},                     // a clause of capitals
      {"the GNU, license is free", "ðə ɡənˈuː, lˈaɪsəns ɪz fɹˈiː"},  // counted per clause
      {"IT is free", "ˌaɪtˈiːʲ ɪz fɹˈiː"},
      {"IT IS FREE", "ˌaɪtˈiːʲ ɪz fɹˈiː"},
      {"Gnu license is free", "ɡənˈuː lˈaɪsəns ɪz fɹˈiː"},
  };
  for (const auto& c : cases) EXPECT_EQ(phonemizer.PhonemizeText(c.text), c.ipa) << c.text;
  // Four letters or more are never spelled.
  EXPECT_EQ(phonemizer.PhonemizeText("the WXYZ license is free"),
            "ðə " + Phonemizer::LetterToSound("wxyz") + " lˈaɪsəns ɪz fɹˈiː");
}

class BuiltInPhonemizer : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the view is local. The resource bytes belong to the program, so the lexicon may go on
    // pointing into them after SetUp returns.
    const auto bytes = findResource(kLexiconAmerican);
    ASSERT_TRUE(phonemizer.LoadLexiconBinary(bytes.data(), bytes.size()));
  }
  Phonemizer phonemizer;
};

// The readings of the voices' own runtime (eSpeak NG's "en"), context included.
TEST_F(BuiltInPhonemizer, AmericanExamples) {
  const struct {
    std::string_view text, ipa;
  } cases[] = {
      {"Hello, world.", "həlˈəʊ, wˈɜːld."},
      {"Wait...  what?!", "wˈeɪt... wˈɒt?!"},
      {"Cleared to land, runway 27.", "klˈiəd tə lˈand, ɹˈʌnweɪ ."},
      {"I see a plane", "aɪ sˈiːʲ ɐ plˈeɪn"},  // the pronoun and the article before a word, the glide
      {"  Spaces   here  ", "spˈeɪsɪz hˈiə"},
      {"Four United", "fˈɔː juːnˈaɪtɪd"},
      {"Four eight, three eight", "fˈɔːɹ ˈeɪt, θɹˈiːʲ ˈeɪt"},  // linked to the vowel after them
      {"Cleared to the apron, line up and wait", "klˈiəd tə ðɪʲ ˈeɪpɹən, lˈaɪn ˌʌp and wˈeɪt"},
      {"Climb to one", "klˈaɪm tə wˌɒn"},
      {"Instead of the tower", "ɪnstˈɛd ɒvðə tˈaʊə"},  // a pair run into one word
      {"KLM 643, climb", "kˌeɪˌɛlˈɛm , klˈaɪm"},
      {"x-ray", "ˈɛksɹˈeɪ"},
      {"Zorbflux", "zˈɔːbflʌks"},
      {"Gyzzqx", "dʒˈizzks"},
      {"R O", "ˈɑːɹ ˈəʊ"},  // letter names, linked to the vowel after them
      // Clauses of prose, each as the runtime reads it.
      {"You may not use the GNU license; it is free software and the area of use.",
       "juː mˈeɪ nˌɒt jˈuːz ðə dʒˌiːʲˌɛnjˈuː lˈaɪsəns; ɪt ɪz fɹˈiː sˈɒftweə and ðɪʲ ˈeəɹiəɹ ɒv jˈuːs."},
      {"Note: we present three options, and he presents the record.",
       "nˈəʊt: wiː pɹɪzˈɛnt θɹˈiːʲ ˈɒpʃənz, and hiː pɹɪzˈɛnts ðə ɹˈɛkɔːd."},
      {"To share and copy it, see the PNG file--or ask us.",
       "tə ʃˈeə and kˈɒpɪʲ ɪt, sˈiː ðə pˌiːʲˌɛndʒˈiː fˈaɪl ɔːɹ ˈask ˌʌs."},
      {"THE RISK AS TO THE QUALITY IS WITH YOU.", "ðə ɹˈɪsk az tuː ðə kwˈɒlɪtiʲ ɪz wɪð juː."},
      {"Climb via the SID, the work has been done.", "klˈaɪm vˈaɪə ðə sˈɪd, ðə wˈɜːk hɐzbɪn dˈʌn."},
  };
  for (const auto& c : cases) EXPECT_EQ(phonemizer.PhonemizeText(c.text), c.ipa) << c.text;
}

}  // namespace
}  // namespace talvox
