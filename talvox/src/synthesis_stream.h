// A text's audio handed to a caller's callback phrase by phrase, as 16-bit samples.
#ifndef TALVOX_SYNTHESIS_STREAM_H
#define TALVOX_SYNTHESIS_STREAM_H

#include <chrono>
#include <vector>

#include "synthesis.h"
#include "talvox.h"

namespace talvox {

// When a block's phrase left the model and when its samples reached the callback (benchmarks).
struct StreamTiming {
  std::chrono::steady_clock::time_point inferenceEnd;
  std::chrono::steady_clock::time_point delivered;
};

// The file export's results for the same text: 13 when the voice's sample rate is not positive (no
// audio is delivered then), -2 for a null callback; 0 also when the callback stopped the rest.
int streamText(SynthesisEngine& engine, PhonemeIdSource& phonemes, const SpeechRequest& request,
               TalvoxAudioCallback callback, void* user, std::vector<StreamTiming>* timings = nullptr);

}  // namespace talvox

#endif  // TALVOX_SYNTHESIS_STREAM_H
