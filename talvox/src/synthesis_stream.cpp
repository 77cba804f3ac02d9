#include "synthesis_stream.h"

#include <algorithm>
#include <cstdint>

#include "wav_writer.h"

namespace talvox {

int streamText(SynthesisEngine& engine, PhonemeIdSource& phonemes, const SpeechRequest& request,
               TalvoxAudioCallback callback, void* user, std::vector<StreamTiming>* timings) {
  try {
    SpeechRequest toCallback = request;
    toCallback.destinationGiven = request.destinationGiven && callback != nullptr;
    std::vector<std::int16_t> pcm;
    const SpeechResult spoken = speakText(engine, phonemes, toCallback, [&](const AudioBlock& block) {
      // Audio without a sample rate cannot be played; the text still runs, for the file export's result.
      if (block.sampleRate <= 0) return true;
      pcm.resize(block.samples.size());
      std::transform(block.samples.begin(), block.samples.end(), pcm.begin(), sampleToPcm16);
      const auto delivered = std::chrono::steady_clock::now();
      if (timings != nullptr) timings->push_back({block.inferenceEnd, delivered});
      // A count is 32-bit: a block beyond that (days of audio) goes in several calls.
      constexpr std::size_t kMaxCall = 0x7FFFFFFF;
      for (std::size_t at = 0; at < pcm.size(); at += kMaxCall) {
        const std::size_t n = std::min(kMaxCall, pcm.size() - at);
        if (callback(pcm.data() + at, static_cast<std::int32_t>(n), user) != 0) return false;
      }
      return true;
    });
    if (spoken.code == TALVOX_OK && !spoken.stopped && spoken.sampleRate <= 0) return TALVOX_WRITE_FAILED;
    return spoken.code;
  } catch (...) {
    return TALVOX_UNEXPECTED;
  }
}

}  // namespace talvox
