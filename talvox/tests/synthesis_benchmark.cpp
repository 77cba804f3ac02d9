// Speed of the synthesis pipeline with each built-in voice: model load time, and the real-time
// factor of text to file on one thread (the library's own session options), with the time spent
// outside the model (phonemizing, joining, writing the file) as a share of the whole. Before the
// benchmarks it prints the resident memory before and after loading all three voices.
//   talvox_synthesis_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "built_in_voices.h"
#include "phonemizer.h"
#include "resources.h"
#include "synthesis.h"
#include "voice_model.h"
#include "wav_writer.h"

namespace {

using talvox::Phonemizer;
using talvox::SynthesisEngine;
using Clock = std::chrono::steady_clock;

// Shared by both text benchmarks, so their counters describe the same work.
constexpr const char* kParagraph =
    "Speedbird two one, good morning, radar contact. Climb and maintain flight level one two "
    "zero, turn left heading two seven zero, vectors for the departure. Traffic at your two "
    "o'clock, five miles, opposite direction, a heavy jet descending through flight level one "
    "five zero. Expect higher in ten miles. Contact approach on one one nine decimal seven five, "
    "good day.";

using Voice = BuiltInVoice;

const Voice& voiceOf(int model) {
  for (const Voice& v : kBuiltInVoices) {
    if (v.model == model) return v;
  }
  return kBuiltInVoices[0];
}

// The lookup answers nullptr for every name, so the engine gets no provider from it.
talvox::ort::ProviderLoader noProvider() {
  return {[](const char*) -> void* { return nullptr; }, nullptr};
}

std::unique_ptr<Phonemizer> phonemizerFor(const Voice& v) {
  auto p = std::make_unique<Phonemizer>();
  const auto lexicon = talvox::findResource(v.lexicon);
  const auto config = talvox::findResource(v.config);
  if (!p->LoadLexiconBinary(lexicon.data(), lexicon.size()) ||
      !p->ParsePhonemeIdMap({reinterpret_cast<const char*>(config.data()), config.size()})) {
    return nullptr;
  }
  return p;
}

// The configuration's own "inference" defaults.
talvox::Scales scalesFor(const Voice& v) {
  const auto bytes = talvox::findResource(v.config);
  const auto inference = nlohmann::json::parse(bytes.begin(), bytes.end()).at("inference");
  return {inference.at("noise_scale"), inference.at("length_scale"), inference.at("noise_w")};
}

// Fractions are kept: 250 ms gives 0.25.
double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void BM_LoadVoiceModel(benchmark::State& state) {
  const int id = static_cast<int>(state.range(0));
  SynthesisEngine engine(noProvider(), talvox::findVoiceModelResource);
  engine.unloadModel(engine.LoadVoiceModel(id, 22050));  // the runtime setup is paid once per process
  for (auto _ : state) {
    const std::uint64_t handle = engine.LoadVoiceModel(id, 22050);
    if (handle == 0) state.SkipWithError("load failed");
    engine.unloadModel(handle);
  }
}
BENCHMARK(BM_LoadVoiceModel)->Arg(1001)->Arg(1002)->Arg(1007)->Unit(benchmark::kMillisecond);

// The text flow taken apart: the steps SynthesizeText takes, with the model runs timed on their own
// and everything else (phonemizing, joining the phrases and pauses, the file) counted as outside.
void BM_TextToFileParts(benchmark::State& state) {
  const Voice& voice = voiceOf(static_cast<int>(state.range(0)));
  auto phonemizer = phonemizerFor(voice);
  if (phonemizer == nullptr) {
    state.SkipWithError("built-in lexicon or configuration missing");
    return;
  }
  const talvox::Scales scales = scalesFor(voice);
  SynthesisEngine engine(noProvider(), talvox::findVoiceModelResource);
  auto model = engine.findModel(engine.LoadVoiceModel(voice.model, 22050));
  const std::string path = (std::filesystem::temp_directory_path() / "talvox_bench_parts.wav").string();
  double phonemize = 0;
  double run = 0;
  double file = 0;
  double total = 0;
  double audio = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    std::vector<float> samples;
    const std::vector<talvox::Phrase> phrases = talvox::SplitPhrases(kParagraph);
    for (std::size_t i = 0; i < phrases.size(); ++i) {
      auto t0 = Clock::now();
      const auto ids = phonemizer->PhonemesToIds(phonemizer->PhonemizeText(phrases[i].text));
      auto t1 = Clock::now();
      talvox::RunResult result = engine.RunVoiceModel(*model, ids, 0, scales);
      auto t2 = Clock::now();
      phonemize += seconds(t1 - t0);
      run += seconds(t2 - t1);
      samples.insert(samples.end(), result.samples.begin(), result.samples.end());
      if (i + 1 < phrases.size()) {
        const auto pause = talvox::pauseSampleCount(22050, phrases[i].pauseSeconds);
        samples.insert(samples.end(), static_cast<std::size_t>(pause), 0.0F);
      }
    }
    auto t3 = Clock::now();
    talvox::WriteWav(path.c_str(), 22050, samples);
    const auto end = Clock::now();
    file += seconds(end - t3);
    total += seconds(end - start);
    audio += static_cast<double>(samples.size()) / 22050.0;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["audio_s"] = audio / n;
  state.counters["phonemize_ms"] = 1000 * phonemize / n;
  state.counters["model_ms"] = 1000 * run / n;
  state.counters["file_ms"] = 1000 * file / n;
  state.counters["outside_pct"] = 100 * (total - run) / total;
  state.counters["rtf"] = total / audio;
  std::filesystem::remove(path);
}
BENCHMARK(BM_TextToFileParts)->Arg(1001)->Arg(1002)->Arg(1007)->Unit(benchmark::kMillisecond);

// The whole flow as the export runs it.
class BenchPhonemes : public talvox::PhonemeIdSource {
 public:
  explicit BenchPhonemes(Phonemizer& p) : p_(p) {}
  bool available() override { return true; }
  std::optional<talvox::PhraseIds> phraseIds(const std::string& phrase,
                                             const talvox::VoiceIds* /*own*/) override {
    return talvox::PhraseIds{p_.PhonemesToIds(p_.PhonemizeText(phrase))};
  }

 private:
  Phonemizer& p_;
};

void BM_TextToFile(benchmark::State& state) {
  const Voice& voice = voiceOf(static_cast<int>(state.range(0)));
  auto phonemizer = phonemizerFor(voice);
  if (phonemizer == nullptr) {
    state.SkipWithError("built-in lexicon or configuration missing");
    return;
  }
  BenchPhonemes source(*phonemizer);
  const talvox::Scales scales = scalesFor(voice);
  SynthesisEngine engine(noProvider(), talvox::findVoiceModelResource);
  const std::uint64_t handle = engine.LoadVoiceModel(voice.model, 22050);
  const std::string path = (std::filesystem::temp_directory_path() / "talvox_bench.wav").string();
  double audio = 0;
  double elapsed = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const int code = talvox::SynthesizeText(engine, source, {handle, kParagraph, 0, scales}, path.c_str());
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
BENCHMARK(BM_TextToFile)->Arg(1001)->Arg(1002)->Arg(1007)->Unit(benchmark::kMillisecond);

// A line of /proc/self/status in MiB ("VmRSS", "RssAnon", "RssFile").
double statusMiB(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
  }
  return -1;
}

// Resident memory before and after loading all three voices: the runtime's own copy of the weights
// (anonymous) apart from the pages of the embedded models it read (file-backed, reclaimable).
void printResidentMemory() {
  const double before = statusMiB("VmRSS");
  SynthesisEngine engine(noProvider(), talvox::findVoiceModelResource);
  for (const Voice& v : kBuiltInVoices) {
    if (engine.LoadVoiceModel(v.model, 22050) == 0) std::printf("voice %d did not load\n", v.model);
  }
  std::printf(
      "resident memory: %.0f MiB before loading, %.0f MiB with all three voices loaded "
      "(%.0f MiB anonymous, %.0f MiB file-backed)\n",
      before, statusMiB("VmRSS"), statusMiB("RssAnon"), statusMiB("RssFile"));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  printResidentMemory();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
