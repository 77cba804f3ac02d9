// Audio as it is made, timed: for a three-sentence ATIS with each built-in voice, how long the first
// phrase's samples take from the end of its model run to the caller's callback, and when the first
// audio arrives against the time the whole text takes to synthesize. Medians of several rounds, the
// clean and the radio voice side by side.
//   talvox_stream_bench [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "built_in_voices.h"
#include "library_state.h"
#include "radio.h"
#include "resources.h"
#include "synthesis.h"
#include "synthesis_phonemes.h"
#include "synthesis_stream.h"
#include "voice.h"
#include "voice_model.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kAtis =
    "Kennedy information Alpha, one two five one Zulu. Wind two two zero at one four, visibility one "
    "zero, ceiling two thousand five hundred broken, temperature one eight, dew point one two, altimeter "
    "two niner niner two. Landing and departing runway two two left, advise on initial contact you have "
    "information Alpha.";

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

int32_t discard(const int16_t* /*samples*/, int32_t /*count*/, void* user) {
  ++*static_cast<int*>(user);
  return 0;
}

struct Figures {
  std::vector<double> handOver;    // first phrase: model run returned -> callback entered
  std::vector<double> firstAudio;  // call start -> first callback
  std::vector<double> whole;       // the whole text through textToAudio (the file export's core)
};

bool usePhonemizerOf(const BuiltInVoice& v) {
  auto p = std::make_unique<talvox::Phonemizer>();
  const auto lexicon = talvox::findResource(v.lexicon);
  const auto config = talvox::findResource(v.config);
  if (!p->LoadLexiconBinary(lexicon.data(), lexicon.size()) ||
      !p->ParsePhonemeIdMap({reinterpret_cast<const char*>(config.data()), config.size()})) {
    return false;
  }
  std::lock_guard lock(talvox::phonemizerLock);
  talvox::phonemizer = std::move(p);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  talvox::SynthesisEngine engine({[](const char*) -> void* { return nullptr; }, nullptr},
                                 talvox::findVoiceModelResource, talvox::ModelPages::image);
  talvox::LibraryPhonemes phonemes;
  const talvox::RadioSettings radio;
  std::printf(
      "three-sentence ATIS, %d rounds, medians in ms (goals: hand-over <= 5 ms, first audio < 40 %%)\n",
      rounds);
  std::printf("%-6s %-6s %10s %12s %12s %8s\n", "voice", "audio", "hand-over", "first audio", "whole text",
              "share");
  for (const BuiltInVoice& v : kBuiltInVoices) {
    if (!usePhonemizerOf(v)) {
      std::printf("%d: built-in lexicon or configuration missing\n", v.model);
      return 1;
    }
    const std::uint64_t handle = engine.LoadVoiceModel(v.model, 22050, talvox::builtInVoiceIds(v.model));
    if (handle == 0) {
      std::printf("%d: the model did not load\n", v.model);
      return 1;
    }
    const talvox::Scales scales{v.noiseScale, v.lengthScale, v.noiseW};
    for (const talvox::RadioSettings* over : {static_cast<const talvox::RadioSettings*>(nullptr), &radio}) {
      const talvox::SpeechRequest request{handle, kAtis, 0, scales, over};
      Figures f;
      (void)talvox::textToAudio(engine, phonemes, request);  // warm-up: the first run sizes the arena
      for (int r = 0; r < rounds; ++r) {
        std::vector<talvox::StreamTiming> timings;
        int calls = 0;
        const auto start = Clock::now();
        const int code = talvox::streamText(engine, phonemes, request, &discard, &calls, &timings);
        if (code != 0 || timings.empty()) {
          std::printf("%d: stream failed with %d\n", v.model, code);
          return 1;
        }
        f.handOver.push_back(ms(timings.front().delivered - timings.front().inferenceEnd));
        f.firstAudio.push_back(ms(timings.front().delivered - start));
        const auto wholeStart = Clock::now();
        const talvox::TextAudio audio = talvox::textToAudio(engine, phonemes, request);
        f.whole.push_back(ms(Clock::now() - wholeStart));
        if (audio.code != 0) return 1;
      }
      const double first = median(f.firstAudio);
      const double whole = median(f.whole);
      std::printf("%-6d %-6s %10.3f %12.1f %12.1f %7.1f%%\n", v.model, over != nullptr ? "radio" : "clean",
                  median(f.handOver), first, whole, 100.0 * first / whole);
    }
    engine.unloadModel(handle);
  }
  talvox::shutdownPhonemizer();
  return 0;
}
