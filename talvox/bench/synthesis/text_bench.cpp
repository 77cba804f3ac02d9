// What the lexicon costs and how fast text becomes IPA.
//
//   InitFromResource      Talvox_InitPhonemizerFromResource with the first built-in voice's lexicon
//                         and configuration: time and heap it adds
//   StringMapBaseline     the same entries copied into std::unordered_map<std::string, std::string>
//                         with reserve: the straightforward alternative
//   TextToIpa             Talvox_TextToIPA on a long English text, in words per second
//
// Heap is measured with mallinfo2 (small blocks plus mmapped ones) around one load.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "built_in_voices.h"
#include "library_state.h"
#include "resources.h"
#include "talvox.h"

namespace {

// Counts all of the process's allocations, so only the difference between two calls means
// anything.
double heapBytes() {
  const struct mallinfo2 info = ::mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

constexpr double kMiB = 1024.0 * 1024.0;

// No phonemizer exists when a pass starts: one shutdown precedes the loop and another ends each
// pass. Every load is therefore a full one, and the single `before` reading serves as baseline for
// all passes.
void InitFromResource(benchmark::State& state) {
  talvox::shutdownPhonemizer();
  const double before = heapBytes();
  double added = 0;
  for (auto _ : state) {
    if (Talvox_InitPhonemizerFromResource(kBuiltInVoices[0].lexicon, kBuiltInVoices[0].config) != TALVOX_OK)
      state.SkipWithError("init failed");
    // The heap reading and the teardown stay out of the measured time. `added` has to be read
    // before the shutdown releases the phonemizer; the last pass's value is the one reported.
    state.PauseTiming();
    added = heapBytes() - before;
    talvox::shutdownPhonemizer();
    state.ResumeTiming();
  }
  state.counters["heap_MiB"] = added / kMiB;
}
BENCHMARK(InitFromResource)->Unit(benchmark::kMillisecond)->MinTime(2.0);

using StringMap = std::unordered_map<std::string, std::string>;

// Reads a 4-byte little-endian entry count, then per entry a 2-byte length with the word and a
// 2-byte length with its IPA. A 2-byte word with 3 bytes of IPA at `pos` 4 has its text at 6, its
// IPA length at 8 and its IPA at 10; the next entry starts at 13.
StringMap loadStringMap(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* p = bytes.data();
  // The top byte is cast first because a value of 128 or more, shifted by 24 as a signed int,
  // would reach the sign bit.
  const std::uint32_t count = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  StringMap map;
  map.reserve(count);
  std::size_t pos = 4;
  for (std::uint32_t i = 0; i < count && pos < bytes.size(); ++i) {
    const std::size_t wordLength = p[pos] | (p[pos + 1] << 8);
    std::string word(reinterpret_cast<const char*>(p + pos + 2), wordLength);
    pos += 2 + wordLength;
    const std::size_t ipaLength = p[pos] | (p[pos + 1] << 8);
    // When a word occurs twice, the later entry replaces the earlier one.
    map.insert_or_assign(std::move(word), std::string(reinterpret_cast<const char*>(p + pos + 2), ipaLength));
    pos += 2 + ipaLength;
  }
  return map;
}

void StringMapBaseline(benchmark::State& state) {
  const auto bytes = talvox::findResource(kBuiltInVoices[0].lexicon);
  double added = 0;
  for (auto _ : state) {
    const double before = heapBytes();
    StringMap map = loadStringMap(bytes);
    benchmark::DoNotOptimize(map);
    state.PauseTiming();
    added = heapBytes() - before;
    // Frees the entries while the clock is stopped; otherwise the map's destructor would run in
    // measured time at the end of the pass.
    map = StringMap();
    state.ResumeTiming();
  }
  state.counters["heap_MiB"] = added / kMiB;
}
BENCHMARK(StringMapBaseline)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Plain English of the kind the library speaks, with punctuation, numbers and a few unknown words.
constexpr const char* kPassage =
    "Good morning, and welcome aboard. Cleared to land, runway 27 left, wind two seven zero at eight "
    "knots. Traffic is a light aircraft on a long final, report it in sight. The weather at the field "
    "remains fine, with scattered clouds at four thousand feet and visibility of more than ten "
    "kilometres. After landing, vacate the runway to the right and contact ground on the usual frequency. "
    "Would you like to hear the latest conditions again? Hold short of taxiway bravo, then continue to "
    "the stand that the marshaller shows you. Passengers are reminded that the seat belt sign remains "
    "on until the aircraft has come to a complete stop, and that their baggage may have shifted during "
    "the flight. Thank you for flying with us today; we hope to see you again soon! Zorbflux quibblers "
    "were not expected, but the rules still speak them. ";

void TextToIpa(benchmark::State& state) {
  if (Talvox_InitPhonemizerFromResource(kBuiltInVoices[0].lexicon, kBuiltInVoices[0].config) != TALVOX_OK) {
    state.SkipWithError("init failed");
    return;
  }
  std::string text;
  while (text.size() < 1'000'000) text += kPassage;
  // A word starts at a letter, and an apostrophe or hyphen inside it does not end it: "don't"
  // counts once, "27 left" counts once because digits start no word.
  std::size_t words = 0;
  bool inWord = false;
  for (const char c : text) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter && !inWord) ++words;
    inWord = letter || (inWord && (c == '\'' || c == '-'));
  }
  std::vector<char> buffer(text.size() * 4);
  for (auto _ : state) {
    // The result is the full IPA length in bytes, so zero means empty output and a negative value
    // an error code.
    const int32_t n = Talvox_TextToIPA(text.c_str(), buffer.data(), static_cast<int32_t>(buffer.size()));
    if (n <= 0) state.SkipWithError("no IPA");
    benchmark::DoNotOptimize(buffer.data());
  }
  // The library multiplies this count by the iterations and divides by the elapsed time: 1000
  // words over 10 iterations in 2 s give 5000 per second.
  state.counters["words_per_second"] =
      benchmark::Counter(static_cast<double>(words), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["words"] = static_cast<double>(words);
  talvox::shutdownPhonemizer();
}
BENCHMARK(TextToIpa)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
