// Speed of the synthesis pipeline with the built-in American voice: model load time, and the
// real-time factor of text to file with its three parts (phonemize, model, file) measured apart.
//   talvox_synthesis_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "phonemizer.h"
#include "resources.h"
#include "synthesis.h"
#include "voice_model.h"
#include "wav_writer.h"

namespace {

using talvox::Phonemizer;
using talvox::SynthesisEngine;
using Clock = std::chrono::steady_clock;

constexpr const char* kParagraph =
    "Speedbird two one, good morning, radar contact. Climb and maintain flight level one two "
    "zero, turn left heading two seven zero, vectors for the departure. Traffic at your two "
    "o'clock, five miles, opposite direction, a heavy jet descending through flight level one "
    "five zero. Expect higher in ten miles. Contact approach on one one nine decimal seven five, "
    "good day.";

talvox::ort::ProviderLoader noProvider() {
  return {[](const char*) -> void* { return nullptr; }, nullptr};
}

std::unique_ptr<Phonemizer> americanPhonemizer() {
  auto p = std::make_unique<Phonemizer>();
  const auto lexicon = talvox::findResource(talvox::kLexiconAmerican);
  const auto config = talvox::findResource(talvox::kConfigAmerican);
  if (!p->LoadLexiconBinary(lexicon.data(), lexicon.size()) ||
      !p->ParsePhonemeIdMap({reinterpret_cast<const char*>(config.data()), config.size()})) {
    return nullptr;
  }
  return p;
}

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void BM_LoadVoiceModel(benchmark::State& state) {
  const int id = static_cast<int>(state.range(0));
  SynthesisEngine engine(noProvider(), talvox::findVoiceModelResource);
  engine.LoadVoiceModel(id, 22050);  // the runtime setup is paid once per process
  for (auto _ : state) {
    const std::uint64_t handle = engine.LoadVoiceModel(id, 22050);
    if (handle == 0) state.SkipWithError("load failed");
    engine.UnloadModel(handle);
  }
}
BENCHMARK(BM_LoadVoiceModel)->Arg(1001)->Arg(1002)->Arg(1007)->Unit(benchmark::kMillisecond);

// The text flow taken apart: the same steps SynthesizeText takes, each timed on its own.
void BM_TextToFileParts(benchmark::State& state) {
  auto phonemizer = americanPhonemizer();
  if (phonemizer == nullptr) {
    state.SkipWithError("built-in lexicon or configuration missing");
    return;
  }
  SynthesisEngine engine(noProvider(), talvox::findVoiceModelResource);
  auto model = engine.findModel(engine.LoadVoiceModel(1001, 22050));
  const std::string path = (std::filesystem::temp_directory_path() / "talvox_bench_parts.wav").string();
  double phonemize = 0;
  double run = 0;
  double file = 0;
  double audio = 0;
  for (auto _ : state) {
    std::vector<float> samples;
    const std::vector<talvox::Phrase> phrases = talvox::SplitPhrases(kParagraph);
    for (std::size_t i = 0; i < phrases.size(); ++i) {
      auto t0 = Clock::now();
      const auto ids = phonemizer->PhonemesToIds(phonemizer->PhonemizeText(phrases[i].text));
      auto t1 = Clock::now();
      talvox::RunResult result = engine.RunVoiceModel(*model, ids, 0, {});
      auto t2 = Clock::now();
      phonemize += seconds(t1 - t0);
      run += seconds(t2 - t1);
      samples.insert(samples.end(), result.samples.begin(), result.samples.end());
      if (i + 1 < phrases.size()) {
        const auto pause = talvox::PauseSampleCount(22050, phrases[i].pauseSeconds);
        samples.insert(samples.end(), static_cast<std::size_t>(pause), 0.0F);
      }
    }
    auto t3 = Clock::now();
    talvox::WriteWav(path.c_str(), 22050, samples);
    file += seconds(Clock::now() - t3);
    audio += static_cast<double>(samples.size()) / 22050.0;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["audio_s"] = audio / n;
  state.counters["phonemize_ms"] = 1000 * phonemize / n;
  state.counters["model_ms"] = 1000 * run / n;
  state.counters["file_ms"] = 1000 * file / n;
  state.counters["rtf"] = (phonemize + run + file) / audio;
  std::filesystem::remove(path);
}
BENCHMARK(BM_TextToFileParts)->Unit(benchmark::kMillisecond);

// The whole flow as the export runs it.
class BenchPhonemes : public talvox::PhonemeIdSource {
 public:
  explicit BenchPhonemes(Phonemizer& p) : p_(p) {}
  bool available() override { return true; }
  std::optional<std::vector<std::int64_t>> phraseIds(const std::string& phrase) override {
    return p_.PhonemesToIds(p_.PhonemizeText(phrase));
  }

 private:
  Phonemizer& p_;
};

void BM_TextToFile(benchmark::State& state) {
  auto phonemizer = americanPhonemizer();
  if (phonemizer == nullptr) {
    state.SkipWithError("built-in lexicon or configuration missing");
    return;
  }
  BenchPhonemes source(*phonemizer);
  SynthesisEngine engine(noProvider(), talvox::findVoiceModelResource);
  const std::uint64_t handle = engine.LoadVoiceModel(1001, 22050);
  const std::string path = (std::filesystem::temp_directory_path() / "talvox_bench.wav").string();
  double audio = 0;
  double elapsed = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const int code = talvox::SynthesizeText(engine, source, handle, kParagraph, 0, {}, path.c_str());
    elapsed += seconds(Clock::now() - start);
    if (code != 0) {
      state.SkipWithError("synthesis failed");
      break;
    }
    audio += static_cast<double>(std::filesystem::file_size(path) - talvox::kWavHeaderBytes) / 2.0 / 22050.0;
  }
  state.counters["audio_s"] = audio / static_cast<double>(state.iterations());
  state.counters["rtf"] = elapsed / audio;
  std::filesystem::remove(path);
}
BENCHMARK(BM_TextToFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
