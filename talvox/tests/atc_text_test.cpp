/*
 * Checks how air traffic control text is rewritten into speakable words, first through the C++
 * function and then through the exported C call. Tables pair written text with the exact wording
 * expected, and the kPhraseology rows also feed the lexicon test, which compares the words before
 * and after rewriting and looks up the new ones in both built-in lexicons. That test loads its own
 * Phonemizer objects. The export tests work with the library's shared phonemizer instead, so those
 * that depend on its state set that state themselves before anything else.
 */
#include "atc_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "library_state.h"
#include "phonemizer.h"
#include "resources.h"
#include "talvox.h"

namespace talvox {
namespace {

// One input with its expected output in each style. The views point at string literals, so they
// stay valid for the whole program. The styles differ in digits and in a few words: "118.300" ends
// as "point three" in faa and "decimal tree" in icao, and both drop the trailing zeros of the
// frequency.
struct Phraseology {
  std::string_view written, faa, icao;
};

// Clearances and reports as the two radiotelephony manuals write them, with what each style says.
constexpr Phraseology kPhraseology[] = {
    {"American 123, runway 27L, cleared to land.",
     "American one two three, runway two seven left, cleared to land.",
     "American one two tree, runway two seven left, cleared to land."},
    {"N123AB, RWY 09R, cleared for takeoff.",
     "november one two three alfa bravo, runway zero niner right, cleared for takeoff.",
     "november one two tree alfa bravo, runway zero niner right, cleared for takeoff."},
    {"Runway 4, line up and wait.", "Runway four, line up and wait.", "Runway fower, line up and wait."},
    {"Climb and maintain FL350.", "Climb and maintain flight level three five zero.",
     "Climb and maintain flight level tree fife zero."},
    {"Descend to flight level 080.", "Descend to flight level zero eight zero.",
     "Descend to flight level zero eight zero."},
    {"Descend and maintain 5000.", "Descend and maintain five thousand.",
     "Descend and maintain fife tousand."},
    {"Climb to 12,500 ft.", "Climb to one two thousand five hundred feet.",
     "Climb to one two tousand fife hundred feet."},
    {"Maintain 2400 until established on the localizer.",
     "Maintain two thousand four hundred until established on the localizer.",
     "Maintain two tousand fower hundred until established on the localizer."},
    {"Cross CAMRN at or above 11000.", "Cross CAMRN at or above one one thousand.",
     "Cross CAMRN at or above one one tousand."},
    {"Proceed direct to the VOR, cross at 3000.", "Proceed direct to the V O R, cross at three thousand.",
     "Proceed direct to the V O R, cross at tree tousand."},
    {"Expect 10000 10 minutes after departure.", "Expect one zero thousand one zero minutes after departure.",
     "Expect one zero tousand one zero minutes after departure."},
    {"Readback correct, maintain 9000.", "Readback correct, maintain niner thousand.",
     "Readback correct, maintain niner tousand."},
    {"Descend to 2500 feet.", "Descend to two thousand five hundred feet.",
     "Descend to two tousand fife hundred feet."},
    {"Contact departure 124.85.", "Contact departure one two four point eight five.",
     "Contact departure one two fower decimal eight fife."},
    {"Monitor tower 118.300.", "Monitor tower one one eight point three.",
     "Monitor tower one one eight decimal tree."},
    {"Contact Boston Center 133.45, good day.",
     "Contact Boston Center one three three point four five, good day.",
     "Contact Boston Center one tree tree decimal fower fife, good day."},
    {"Contact Ground 121.9 when clear.", "Contact Ground one two one point niner when clear.",
     "Contact Ground one two one decimal niner when clear."},
    {"Monitor ATIS frequency 127.25.", "Monitor ATIS frequency one two seven point two five.",
     "Monitor ATIS frequency one two seven decimal two fife."},
    {"Altimeter 29.92.", "Altimeter two niner niner two.", "Altimeter two niner niner two."},
    {"Descend to altitude 3000 ft, QNH 1013.",
     "Descend to altitude three thousand feet, Q N H one zero one three.",
     "Descend to altitude tree tousand feet, Q N H one zero one tree."},
    {"Information Bravo is current, QNH 1009.", "Information Bravo is current, Q N H one zero zero niner.",
     "Information Bravo is current, Q N H one zero zero niner."},
    {"Wind calm, QFE 998.", "Wind calm, Q F E niner niner eight.", "Wind calm, Q F E niner niner eight."},
    {"Wind 270 at 15, runway 27L, cleared to land.",
     "Wind two seven zero at one five, runway two seven left, cleared to land.",
     "Wind two seven zero at one fife, runway two seven left, cleared to land."},
    {"Wind 270/15KT.", "Wind two seven zero at one five knots.", "Wind two seven zero at one fife knots."},
    {"Surface wind 040/8 kts.", "Surface wind zero four zero at eight knots.",
     "Surface wind zero fower zero at eight knots."},
    {"Squawk 4521.", "Squawk four five two one.", "Squawk fower fife two one."},
    {"Turn left heading 090, vectors for the ILS runway 36C.",
     "Turn left heading zero niner zero, vectors for the I L S runway three six center.",
     "Turn left heading zero niner zero, vectors for the I L S runway tree six centre."},
    {"Reduce speed to 180 knots.", "Reduce speed to one eight zero knots.",
     "Reduce speed to one eight zero knots."},
    {"Maintain 250 kts until 5 NM final.", "Maintain two five zero knots until five miles final.",
     "Maintain two fife zero knots until fife miles final."},
    {"Taxi to holding point runway 27R via A, B.",
     "Taxi to holding point runway two seven right via alfa, bravo.",
     "Taxi to holding point runway two seven right via alfa, bravo."},
    {"Hold short of runway 18C.", "Hold short of runway one eight center.",
     "Hold short of runway one eight centre."},
    {"Information Alpha, time 1430Z.", "Information Alpha, time one four three zero zulu.",
     "Information Alpha, time one fower tree zero zulu."},
    {"Cleared RNAV approach runway 22L.", "Cleared R-NAV approach runway two two left.",
     "Cleared R-NAV approach runway two two left."},
    {"Cleared ILS approach runway 04R, report established.",
     "Cleared I L S approach runway zero four right, report established.",
     "Cleared I L S approach runway zero fower right, report established."},
    {"Fly heading 250, climb to 6000 ft, squawk 2316.",
     "Fly heading two five zero, climb to six thousand feet, squawk two three one six.",
     "Fly heading two fife zero, climb to six tousand feet, squawk two tree one six."},
    {"Traffic 2 o'clock, 5 miles, opposite direction, 1000 ft above.",
     "Traffic two o'clock, five miles, opposite direction, one thousand feet above.",
     "Traffic two o'clock, fife miles, opposite direction, one tousand feet above."},
    {"Report passing FL100.", "Report passing flight level one zero zero.",
     "Report passing flight level one zero zero."},
    {"VFR flight approved, the DME is out of service, see NOTAM.",
     "V F R flight approved, the D M E is out of service, see NOTAM.",
     "V F R flight approved, the D M E is out of service, see NOTAM."},
    {"Climb via SID, except maintain 7000.", "Climb via SID, except maintain seven thousand.",
     "Climb via SID, except maintain seven tousand."},
    {"Descend via the STAR, NDB approach in use, ATC clears you IFR.",
     "Descend via the STAR, N D B approach in use, A T C clears you I F R.",
     "Descend via the STAR, N D B approach in use, A T C clears you I F R."},
    {"I say again, taxi via B, C.", "I say again, taxi via bravo, charlie.",
     "I say again, taxi via bravo, charlie."},
    {"Maintain 2450.", "Maintain two four five zero.", "Maintain two fower fife zero."},
    {"N123AB, RWY 09R, climb to 12,500 ft, contact departure 124.85.",
     "november one two three alfa bravo, runway zero niner right, climb to one two thousand five hundred "
     "feet, "
     "contact departure one two four point eight five.",
     "november one two tree alfa bravo, runway zero niner right, climb to one two tousand fife hundred "
     "feet, "
     "contact departure one two fower decimal eight fife."},
    {"Climb to 6 000 feet.", "Climb to six thousand feet.", "Climb to six tousand feet."},
    {"Descend to altitude 2 500 feet, QNH 1013.",
     "Descend to altitude two thousand five hundred feet, Q N H one zero one three.",
     "Descend to altitude two tousand fife hundred feet, Q N H one zero one tree."},
    {"Maintain 10 000 until 5 DME.", "Maintain one zero thousand until five D M E.",
     "Maintain one zero tousand until fife D M E."},
    {"N5023Q, climb 500 ft.", "november five zero two three quebec, climb five hundred feet.",
     "november fife zero two tree quebec, climb fife hundred feet."},
};

// Compares whole strings, so case, punctuation and spacing outside the rewritten parts are checked
// along with the numbers. The expectations don't stop the test, so one run reports every row that
// differs, and the written text in the message tells which row it was.
TEST(SpeakableAtcText, PhraseologyOfBothStyles) {
  for (const Phraseology& p : kPhraseology) {
    EXPECT_EQ(speakableAtcText(p.written, AtcStyle::kFaa), p.faa) << p.written;
    EXPECT_EQ(speakableAtcText(p.written, AtcStyle::kIcao), p.icao) << p.written;
  }
}

// Pins the borders between the rules, mostly by near misses. "climb 5000" is an altitude and gives
// "five thousand", while "descend 3050" has 50 left over after the hundreds and falls back to
// "three zero five zero". In "1.2.3" the first dot is spoken as "point" and the second stays a
// mark.
TEST(SpeakableAtcText, EdgeCases) {
  const struct {
    // There is one expected column because these rows run in the FAA style only; the wording
    // particular to ICAO is covered by kPhraseology.
    std::string_view written, faa;
  } cases[] = {
      // Numbers at either end of the text, with and without a mark after them.
      {"runway 27", "runway two seven"},
      {"27", "two seven"},
      {"5000 ft", "five thousand feet"},
      {"climb 5000", "climb five thousand"},
      {"FL350", "flight level three five zero"},
      {"124.85", "one two four point eight five"},
      {"7", "seven"},
      // Thousands separators: only groups of three join a number.
      {"climb to 2,400 feet.", "climb to two thousand four hundred feet."},
      {"1,000,000 reasons", "one zero zero zero zero zero zero reasons"},
      // Thousands parted by a space join only into an altitude.
      {"traffic 2 500 metres", "traffic two five zero zero metres"},
      {"climb 1 000 000", "climb one zero zero zero zero zero zero"},
      {"climb 2  500", "climb two  five zero zero"},
      {"climb to 2 450 feet", "climb to two four five zero feet"},
      {"climb 5 000", "climb five thousand"},
      {"heading 12,50 now", "heading one two,five zero now"},
      {"12,500ft", "one two thousand five hundred feet"},
      // Too long for any rule: said digit by digit, never overflowing.
      {"climb 123456789012345678901",
       "climb one two three four five six seven eight niner zero one two three four "
       "five six seven eight niner zero one"},
      {"maintain 100000 feet", "maintain one zero zero zero zero zero feet"},
      {"FL3500", "foxtrot lima three five zero zero"},
      {"99999999999999999999.5",
       "niner niner niner niner niner niner niner niner niner niner niner niner niner niner "
       "niner niner niner niner niner niner point five"},
      // Text beyond ASCII is kept byte for byte, and never splits a word into a lone capital.
      {"Zürich Tower, runway 16, QNH 1013 hPa — über.",
       "Zürich Tower, runway one six, Q N H one zero one three hPa — über."},
      {"Ä 27€", "Ä two seven €"},
      {"\xff\xfe 9", "\xff\xfe niner"},
      // Marks and spacing stay, so phrases and sentences split as before.
      {"Runway 27...  cleared?!", "Runway two seven...  cleared?!"},
      {"", ""},
      {"  \t\n", "  \t\n"},
      // Lower-case words are never spelled; "I" alone is the pronoun.
      {"ils vor dme a b i", "ils vor dme a b i"},
      {"x-ray go-around", "x-ray go-around"},
      // A hyphen would join spoken words into one the lexicon lacks.
      {"FL350-FL370", "flight level three five zero flight level three seven zero"},
      // Not altitudes: a speed after an altitude word, a number with a leading zero or odd hundreds.
      {"maintain 200 knots", "maintain two zero zero knots"},
      {"climb 0500", "climb zero five zero zero"},
      {"descend 3050", "descend three zero five zero"},
      {"41 miles", "four one miles"},
      // A decimal that is no frequency keeps its zeros, also after a clause that named one.
      {"3.50 miles", "three point five zero miles"},
      {"Contact tower, traffic 3.50 miles", "Contact tower, traffic three point five zero miles"},
      {"Contact tower on 3.50", "Contact tower on three point five"},
      {"2nd", "two nd"},
      {"1.2.3", "one point two.three"},
  };
  // A row whose two columns are equal, such as the blank or lower-case ones, asserts that the text
  // passes through unchanged.
  for (const auto& c : cases) EXPECT_EQ(speakableAtcText(c.written, AtcStyle::kFaa), c.faa) << c.written;
}

// The conversion returns an optional, so an unknown number is reported as nullopt and not mapped
// to a default style. The values 2 and -1 lie outside the two public constants, and the export
// test further down expects the same two numbers to be refused as a bad argument.
TEST(SpeakableAtcText, StylesFromTheirNumbers) {
  EXPECT_EQ(atcStyleFromInt(TALVOX_ATC_FAA), AtcStyle::kFaa);
  EXPECT_EQ(atcStyleFromInt(TALVOX_ATC_ICAO), AtcStyle::kIcao);
  EXPECT_EQ(atcStyleFromInt(2), std::nullopt);
  EXPECT_EQ(atcStyleFromInt(-1), std::nullopt);
}

// The word tokens the phonemizer would look up in `text`.
std::set<std::string> phonemizerWords(std::string_view text) {
  // Held in a named string because the tokens below are views that may point into it. A temporary
  // nested in the range expression could be gone before the loop body ran.
  const std::string normalized = Phonemizer::NormalizeText(text);
  std::set<std::string> words;
  for (const std::string_view token : Phonemizer::TokenizeText(normalized)) {
    // Tokens with a space or one of these marks are separators, not words, so they are left out. A
    // hyphen is not in the list, so a hyphenated token would stay whole. emplace copies the token
    // into its own string, which lets the set outlive the normalized text.
    if (token.find_first_of(" ,.!?") == std::string_view::npos) words.emplace(token);
  }
  return words;
}

// Guards against the rules writing a word the phonemizer cannot look up. A new spoken form added
// to the rules needs an entry in both lexicons, and a text here that triggers it, or this test
// cannot see it.
TEST(SpeakableAtcText, EveryWordTheRulesSayIsInBothBuiltInLexicons) {
  Phonemizer american;
  Phonemizer british;
  const auto americanBytes = findResource(kLexiconAmerican);
  const auto britishBytes = findResource(kLexiconBritish);
  // Fatal on failure: without both lexicons loaded, the lookups below would say nothing about the
  // words themselves.
  ASSERT_TRUE(american.LoadLexiconBinary(americanBytes.data(), americanBytes.size()));
  ASSERT_TRUE(british.LoadLexiconBinary(britishBytes.data(), britishBytes.size()));

  // Every rule once, then the phraseology; only words the rules wrote count, not the caller's.
  std::vector<std::string_view> texts = {
      "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
      "ILS VOR DME NDB QNH QFE ATC VFR IFR RNAV RWY FL ft FT NM nm KT kt KTS kts",
      "01L 02R 03C FL350 1430Z 270/15KT 124.85 contact 5.25 climb 12,500ft 15KT 10NM 2nd",
  };
  // Only the written column is added; the spoken forms are produced anew below, so this test looks
  // at the words really generated and not at the expected ones.
  for (const Phraseology& p : kPhraseology) texts.push_back(p.written);

  // A set, so a word that is missing in many texts is listed once for each lexicon that lacks it,
  // in sorted order.
  std::set<std::string> missing;
  for (const std::string_view text : texts) {
    // Taken from the text before rewriting and through the same normalizing and tokenizing as the
    // result, so that the two sets can be compared word by word.
    const std::set<std::string> written = phonemizerWords(text);
    // Both styles are needed because some words come from one of them only: "tousand" and "fower"
    // appear in ICAO output, "thousand" and "four" in FAA output.
    for (const AtcStyle style : {AtcStyle::kFaa, AtcStyle::kIcao}) {
      for (const std::string& word : phonemizerWords(speakableAtcText(text, style))) {
        // A word already in the input counts as the caller's. For "Descend to flight level 080."
        // this skips "flight" and "level", yet they are still checked through "FL350", where the
        // rules themselves write them.
        if (written.contains(word)) continue;
        // One letter is read by its name, never looked up.
        if (word.size() == 1 && LetterNameTable(word[0])) continue;
        // The number in parentheses tells the lexicons apart in the failure list: 1003 marks the
        // American one, 1006 the British one.
        if (!american.lexicon().find(word)) missing.insert(word + " (1003)");
        if (!british.lexicon().find(word)) missing.insert(word + " (1006)");
      }
    }
  }
  // Kept as they are and said as words.
  for (const std::string_view word : {"sid", "star", "atis", "notam"}) {
    // These need a check of their own: the rules leave them as written, so the loop above would
    // skip them as words of the caller.
    if (!american.lexicon().find(word)) missing.insert(std::string(word) + " (1003)");
    if (!british.lexicon().find(word)) missing.insert(std::string(word) + " (1006)");
  }
  // The lambda is called on the spot to build the message, one missing word to a line. The macro
  // evaluates what is streamed into it only when the expectation fails, so a passing run never
  // builds the list.
  EXPECT_TRUE(missing.empty()) << [&] {
    std::string list;
    for (const std::string& m : missing) list += m + "\n";
    return list;
  }();

  // The radio's own forms sound as the manuals spell them out: TREE, FIFE, NIN-er, TOU-SAND, "are
  // nav"; "fower" is "four" with its second syllable, which a listener takes for 4 where FOW-er was
  // heard "Fowler".
  const struct {
    // Only the start of the pronunciation is given, and both lexicons must share it. What follows
    // may differ between them: for "niner" the test fixes the first syllable and leaves the ending
    // open.
    std::string_view word, start;
  } radioForms[] = {{"tree", "tɹˈiː"},  {"fower", "fˈɔːə"},   {"fife", "fˈaɪf"},
                    {"niner", "nˈaɪn"}, {"tousand", "tˈaʊz"}, {"r-nav", "ɑː"}};
  for (const auto& [word, start] : radioForms) {
    for (const Phonemizer* lexicon : {&american, &british}) {
      const auto ipa = lexicon->lexicon().find(word);
      // Fatal because the next line dereferences the result, which is empty for an unknown word.
      ASSERT_TRUE(ipa) << word;
      EXPECT_TRUE(ipa->starts_with(start)) << word << ": " << *ipa;
    }
  }
}

// --- The export -------------------------------------------------------------------------------------

std::string speakable(const char* text, int32_t style) {
  char buffer[512];
  const int32_t n = Talvox_SpeakableAtcText(text, style, buffer, sizeof buffer);
  EXPECT_GE(n, 0) << text;
  // The call returns the full length even when it had to cut the text, so a result of 512 or more
  // would mean a cut string. The longest text that fits is 511 bytes plus the NUL. The cast keeps
  // both sides of the comparison signed.
  EXPECT_LT(n, static_cast<int32_t>(sizeof buffer)) << text;
  return buffer;
}

// Uses the library's shared phonemizer, so the caller must have initialised one first, and the
// result depends on which lexicon was loaded last.
std::string ipa(const std::string& text) {
  char buffer[1024];
  const int32_t n = Talvox_TextToIPA(text.c_str(), buffer, sizeof buffer);
  EXPECT_GE(n, 0) << text;
  return buffer;
}

TEST(TalvoxSpeakableAtcText, NeedsNoPhonemizerAndRejectsBadArguments) {
  // A failed initialisation leaves no phonemizer at all.
  ASSERT_EQ(Talvox_InitPhonemizerFromResource(kLexiconAmerican, 9999), TALVOX_RESOURCE_CONFIG_MISSING);
  char buffer[64];
  // Confirms the starting point before going on: had an earlier test left a phonemizer in place,
  // the successes below would not show that the rewriting works without one.
  ASSERT_EQ(Talvox_TextToIPA("27", buffer, sizeof buffer), TALVOX_NO_PHONEMIZER);
  EXPECT_EQ(speakable("Runway 27L.", TALVOX_ATC_FAA), "Runway two seven left.");
  EXPECT_EQ(speakable("Runway 36C.", TALVOX_ATC_ICAO), "Runway tree six centre.");
  // Each of these calls spoils one argument and keeps the others usable, so a failure points to a
  // single check. The size is signed, which is why a negative one is tried beside zero.
  EXPECT_EQ(Talvox_SpeakableAtcText(nullptr, 0, buffer, sizeof buffer), TALVOX_BAD_ARGUMENT);
  EXPECT_EQ(Talvox_SpeakableAtcText("27", 0, nullptr, sizeof buffer), TALVOX_BAD_ARGUMENT);
  EXPECT_EQ(Talvox_SpeakableAtcText("27", 0, buffer, 0), TALVOX_BAD_ARGUMENT);
  EXPECT_EQ(Talvox_SpeakableAtcText("27", 0, buffer, -5), TALVOX_BAD_ARGUMENT);
  EXPECT_EQ(Talvox_SpeakableAtcText("27", 2, buffer, sizeof buffer), TALVOX_BAD_ARGUMENT);
  EXPECT_EQ(Talvox_SpeakableAtcText("27", -1, buffer, sizeof buffer), TALVOX_BAD_ARGUMENT);
}

TEST(TalvoxSpeakableAtcText, CutsLikeTextToIpa) {
  char buffer[8];
  // Filled with a visible character so that a NUL found afterwards must have been written by the
  // call.
  std::memset(buffer, 'x', sizeof buffer);
  // "two seven" is 9 bytes: 7 of them fit beside the NUL, and the result says 9.
  EXPECT_EQ(Talvox_SpeakableAtcText("27", TALVOX_ATC_FAA, buffer, sizeof buffer), 9);
  EXPECT_EQ(std::string(buffer), "two sev");
  // Room for the NUL alone: no text is stored, but the result is still 9, from which a caller can
  // tell that 10 bytes are needed.
  char one[1] = {'x'};
  EXPECT_EQ(Talvox_SpeakableAtcText("27", TALVOX_ATC_FAA, one, 1), 9);
  EXPECT_EQ(one[0], '\0');
  // The smallest buffer that holds everything, 9 bytes of text and the NUL. It catches a limit
  // that is off by one and would cut the last letter.
  char exact[10];
  EXPECT_EQ(Talvox_SpeakableAtcText("27", TALVOX_ATC_FAA, exact, sizeof exact), 9);
  EXPECT_EQ(std::string(exact), "two seven");
}

// The two calls a caller makes: the numbers that the phonemizer drops come out as words it speaks.
TEST(TalvoxSpeakableAtcText, FeedsThePhonemizerWordsItSpeaks) {
  ASSERT_EQ(Talvox_InitPhonemizerFromResource(kLexiconAmerican, kConfigAmerican), TALVOX_OK);
  const char* sentence = "Cleared to land, runway 27.";
  // The digits yield no sounds at all: the space before them is left standing directly in front of
  // the full stop.
  EXPECT_EQ(ipa(sentence), "klˈiəd tə lˈand, ɹˈʌnweɪ .");
  const std::string spoken = speakable(sentence, TALVOX_ATC_FAA);
  EXPECT_EQ(spoken, "Cleared to land, runway two seven.");
  // The expected value is put together from the phonemizer's own output for the parts, so it
  // doesn't depend on how the lexicon transcribes "two" or "seven". It shows that both words are
  // spoken in place of the number and that the full stop stays at the end.
  EXPECT_EQ(ipa(spoken), ipa("Cleared to land, runway") + " " + ipa("two") + " " + ipa("seven") + ".");

  ASSERT_EQ(Talvox_InitPhonemizerFromResource(kLexiconBritish, kConfigBritish), TALVOX_OK);
  // A flight level of two digits is accepted as well as one of three: "FL90" becomes "flight level
  // niner zero", whereas the four digits of "FL3500" in the edge cases are not taken as a level.
  const std::string icao = speakable("Descend FL90, QNH 1013.", TALVOX_ATC_ICAO);
  EXPECT_EQ(icao, "Descend flight level niner zero, Q N H one zero one tree.");
  // Releases the shared phonemizer, so that the British one loaded here is not carried over into
  // whatever test runs next in the process.
  shutdownPhonemizer();
}

}  // namespace
}  // namespace talvox
