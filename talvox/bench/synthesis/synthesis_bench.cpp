// Speed and memory of the synthesis pipeline with each built-in voice, on one thread (the library's
// own session options).
//
// First one sitting, side by side with the voice format's own runtime (piper-tts on the same .onnx
// files, in a process of its own, run by the Python given): load time per voice, resident memory
// with all three voices loaded and after one sentence with each, and the time to synthesize the
// same clearances; medians of several runs and their ratios. Then the benchmarks: model load time,
// and the real-time factor of text to file, with the time spent outside the model (phonemizing,
// joining, writing the file) as a share of the whole.
//   talvox_synthesis_bench [--runtime_python=PYTHON] [--sitting_runs=5] [--sitting_sentences=24]
//                          [--sitting_only] [--benchmark_filter=...]
// TALVOX_BENCH_PYTHON stands in for --runtime_python.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "built_in_voices.h"
#include "onnx_runtime.h"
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

using Voice = BuiltInVoice;

const Voice& voiceOf(int model) {
  for (const Voice& v : kBuiltInVoices) {
    if (v.model == model) return v;
  }
  return kBuiltInVoices[0];
}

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

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void BM_LoadVoiceModel(benchmark::State& state) {
  const int id = static_cast<int>(state.range(0));
  SynthesisEngine engine(noProvider(), talvox::findVoiceModelResource, talvox::ModelPages::image);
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
  SynthesisEngine engine(noProvider(), talvox::findVoiceModelResource, talvox::ModelPages::image);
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
  SynthesisEngine engine(noProvider(), talvox::findVoiceModelResource, talvox::ModelPages::image);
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

// --- One sitting, side by side with the voice format's own runtime --------------------------------

[[gnu::format(printf, 1, 2)]] std::string printed(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::array<char, 256> buffer{};
  std::vsnprintf(buffer.data(), buffer.size(), format, args);
  va_end(args);
  return buffer.data();
}

// A line of /proc/self/status in MiB ("VmRSS", "RssAnon", "RssFile").
double statusMiB(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
  }
  return -1;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

struct VoiceFigures {
  int model = 0;
  std::string modelFile;
  double loadSeconds = 0;
  double synthesisSeconds = 0;
  double audioSeconds = 0;
  // The same clearances, one call each, as a client speaks its replies.
  double eachSeconds = 0;
  double eachAudioSeconds = 0;
};

struct Sitting {
  std::string who;
  double rssBefore = 0;
  double rssLoaded = 0;
  double rssAfterSentence = 0;
  std::string rssDetail;  // anonymous and file-backed parts, where known
  std::vector<VoiceFigures> voices;
};

// The clearances of the intelligibility benchmark, in words (its reference column), so that both
// phonemizers read the same words; each ends a sentence.
std::vector<std::string> clearances(std::size_t count) {
  std::ifstream tsv(TALVOX_BENCH_SENTENCES);
  std::vector<std::string> out;
  for (std::string line; out.size() < count && std::getline(tsv, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto tab = line.rfind('\t');
    if (tab == std::string::npos) continue;
    out.push_back(line.substr(tab + 1) + ".");
  }
  return out;
}

std::string joined(const std::vector<std::string>& sentences) {
  std::string text;
  for (const std::string& s : sentences) text += (text.empty() ? "" : " ") + s;
  return text;
}

// Each built-in model's source .onnx file, as the build's voice manifest names it.
std::map<int, std::string> modelFiles() {
  std::map<int, std::string> files;
  std::ifstream file(std::filesystem::path(TALVOX_BENCH_BUILD_DIR) / "voices.json");
  const nlohmann::json manifest = nlohmann::json::parse(file);
  for (const auto& v : manifest.at("voices")) {
    files[v.at("model").get<int>()] = v.at("model_file").get<std::string>();
  }
  return files;
}

double wavSeconds(const std::string& path) {
  return static_cast<double>(std::filesystem::file_size(path) - talvox::kWavHeaderBytes) / 2.0 / 22050.0;
}

// Runs a program without a shell (its arguments are passed as they are), gives it `input` on its
// standard input and returns what it wrote on its standard output, or nullopt when it failed.
std::optional<std::string> runProgram(std::vector<std::string> args, const std::string& input) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int in[2];
  int out[2];
  if (pipe(in) != 0) return std::nullopt;
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  std::string reply;
  if (spawned == 0) {
    // The input is small (phoneme ids), well within what the pipe holds.
    if (write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) reply.clear();
    close(in[1]);
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
      reply.append(buffer, static_cast<std::size_t>(n));
  } else {
    close(in[1]);
  }
  close(out[0]);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  return reply;
}

// --memory_probe: loads the three voices, runs each on the phrases' ids read from standard input
// (one list of phrases per voice, in the order of the built-in voices) and prints the resident
// memory before, with the voices loaded and after the runs: [total, anonymous, file-backed] MiB.
int memoryProbe() {
  const auto phraseIds = nlohmann::json::parse(std::cin);
  const auto now = [] {
    return nlohmann::json{statusMiB("VmRSS"), statusMiB("RssAnon"), statusMiB("RssFile")};
  };
  nlohmann::json figures;
  figures["before"] = now();
  SynthesisEngine engine(noProvider(), talvox::findVoiceModelResource, talvox::ModelPages::image);
  std::vector<std::uint64_t> handles;
  for (const Voice& v : kBuiltInVoices) handles.push_back(engine.LoadVoiceModel(v.model, 22050));
  figures["loaded"] = now();
  for (std::size_t i = 0; i < handles.size(); ++i) {
    const auto model = engine.findModel(handles[i]);
    if (model == nullptr) return 1;
    // As a text's phrases run: the last gives back what they took.
    const auto& phrases = phraseIds.at(i);
    for (std::size_t p = 0; p < phrases.size(); ++p) {
      const auto memory = p + 1 == phrases.size() ? talvox::RunMemory::giveBack : talvox::RunMemory::keep;
      if (engine
              .RunVoiceModel(*model, phrases[p].get<std::vector<std::int64_t>>(), 0,
                             scalesFor(kBuiltInVoices[i]), memory)
              .code != 0) {
        return 1;
      }
    }
  }
  figures["at_once"] = now();
  // What the runs took goes back once they have paused (at once where the heap is not trimmed when
  // idle): measured as a client sees it between two replies.
  std::this_thread::sleep_for(talvox::ort::kIdleBeforeTrim + std::chrono::milliseconds(500));
  figures["after"] = now();
  std::printf("%s\n", figures.dump().c_str());
  return 0;
}

Sitting measureTalvox(const std::string& sentence, const std::vector<std::string>& texts, int runs) {
  const std::string text = joined(texts);
  Sitting s;
  s.who = "Talvox";
  const std::string path = (std::filesystem::temp_directory_path() / "talvox_bench_sitting.wav").string();
  {
    // Memory in a process of its own that holds nothing but the voices, as the runtime's side has:
    // the sentence's phoneme ids are made here and handed over.
    nlohmann::json phraseIds = nlohmann::json::array();
    for (const Voice& v : kBuiltInVoices) {
      auto phonemizer = phonemizerFor(v);
      auto& ids = phraseIds.emplace_back(nlohmann::json::array());
      for (const talvox::Phrase& phrase : talvox::SplitPhrases(sentence)) {
        ids.push_back(phonemizer->PhonemesToIds(phonemizer->PhonemizeText(phrase.text)));
      }
    }
    const std::optional<std::string> reply = runProgram(
        {std::filesystem::read_symlink("/proc/self/exe").string(), "--memory_probe"}, phraseIds.dump());
    if (reply) {
      const auto j = nlohmann::json::parse(*reply);
      s.rssBefore = j.at("before").at(0);
      s.rssLoaded = j.at("loaded").at(0);
      s.rssAfterSentence = j.at("after").at(0);
      s.rssDetail = printed(
          "anonymous + file-backed: before loading %.0f + %.0f, loaded %.0f + %.0f, after a sentence each "
          "%.0f + %.0f once idle (%.0f in all right after the last run)",
          j["before"][1].get<double>(), j["before"][2].get<double>(), j["loaded"][1].get<double>(),
          j["loaded"][2].get<double>(), j["after"][1].get<double>(), j["after"][2].get<double>(),
          j["at_once"][0].get<double>());
    } else {
      std::printf("the memory probe failed\n");
    }
  }
  std::vector<std::unique_ptr<Phonemizer>> phonemizers;
  for (const Voice& v : kBuiltInVoices) phonemizers.push_back(phonemizerFor(v));
  for (std::size_t i = 0; i < std::size(kBuiltInVoices); ++i) {
    const Voice& v = kBuiltInVoices[i];
    VoiceFigures f;
    f.model = v.model;
    SynthesisEngine engine(noProvider(), talvox::findVoiceModelResource, talvox::ModelPages::image);
    engine.unloadModel(engine.LoadVoiceModel(v.model, 22050));  // the runtime setup, paid once a process
    std::vector<double> loads;
    for (int r = 0; r < runs; ++r) {
      const auto start = Clock::now();
      const std::uint64_t handle = engine.LoadVoiceModel(v.model, 22050);
      loads.push_back(seconds(Clock::now() - start));
      engine.unloadModel(handle);
    }
    f.loadSeconds = median(loads);
    const std::uint64_t handle = engine.LoadVoiceModel(v.model, 22050);
    BenchPhonemes source(*phonemizers[i]);
    const talvox::Scales scales = scalesFor(v);
    talvox::SynthesizeText(engine, source, {handle, sentence.c_str(), 0, scales}, path.c_str());  // warm
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
      const auto start = Clock::now();
      const int code =
          talvox::SynthesizeText(engine, source, {handle, text.c_str(), 0, scales}, path.c_str());
      times.push_back(seconds(Clock::now() - start));
      if (code != 0) std::printf("voice %d: the text failed with %d\n", v.model, code);
    }
    f.synthesisSeconds = median(times);
    f.audioSeconds = wavSeconds(path);
    std::vector<double> each;
    for (int r = 0; r < runs; ++r) {
      const auto start = Clock::now();
      for (const std::string& one : texts) {
        const int code =
            talvox::SynthesizeText(engine, source, {handle, one.c_str(), 0, scales}, path.c_str());
        if (code != 0) std::printf("voice %d: a clearance failed with %d\n", v.model, code);
        if (r == 0) f.eachAudioSeconds += wavSeconds(path);
      }
      each.push_back(seconds(Clock::now() - start));
    }
    f.eachSeconds = median(each);
    s.voices.push_back(f);
  }
  std::filesystem::remove(path);
  return s;
}

// Runs the runtime's side in a process of its own (no shell: the interpreter and the files are
// passed as they are) and reads its one JSON line.
std::optional<Sitting> measureRuntime(const std::string& python, const std::string& sentence,
                                      const std::vector<std::string>& texts, int runs) {
  const std::map<int, std::string> files = modelFiles();
  std::vector<std::string> args = {python,       TALVOX_BENCH_RUNTIME_SIDE,
                                   "--runs",     std::to_string(runs),
                                   "--sentence", sentence,
                                   "--text",     joined(texts),
                                   "--each",     nlohmann::json(texts).dump()};
  for (const Voice& v : kBuiltInVoices) {
    const auto it = files.find(v.model);
    if (it == files.end()) {
      std::printf("the runtime's side: no model file for voice %d\n", v.model);
      return std::nullopt;
    }
    args.push_back(it->second);
  }
  const std::optional<std::string> reply = runProgram(args, "");
  if (!reply) {
    std::printf("the runtime's side (%s) failed; it needs piper-tts 1.8.0 beside onnxruntime\n",
                python.c_str());
    return std::nullopt;
  }
  const auto j = nlohmann::json::parse(*reply);
  Sitting s;
  s.who = j.at("runtime").get<std::string>();
  s.rssBefore = j.at("rss_before_mib");
  s.rssLoaded = j.at("rss_loaded_mib");
  s.rssAfterSentence = j.at("rss_after_sentence_mib");
  std::size_t i = 0;
  for (const auto& v : j.at("voices")) {
    s.voices.push_back({kBuiltInVoices[i++].model, v.at("model_file"), v.at("load_s"), v.at("synthesis_s"),
                        v.at("audio_s"), v.at("each_s"), v.at("each_audio_s")});
  }
  return s;
}

std::string ratio(double ours, std::optional<double> theirs) {
  if (!theirs || *theirs <= 0) return "";
  return printed("%.2fx", ours / *theirs);
}

void printSitting(const Sitting& t, const std::optional<Sitting>& r, std::size_t sentenceCount, int runs) {
  const auto their = [&](auto get) -> std::optional<double> {
    if (!r) return std::nullopt;
    return get(*r);
  };
  std::printf("\nOne sitting, medians of %d runs; synthesis: %zu clearances, one thread.\n", runs,
              sentenceCount);
  std::printf("runtime: %s\n",
              r ? r->who.c_str() : "(not run: give --runtime_python or TALVOX_BENCH_PYTHON)");
  std::printf("%-44s %12s %12s %8s\n", "", "Talvox", "runtime", "ratio");
  const auto row = [&](const std::string& what, double ours, std::optional<double> theirs, const char* unit) {
    const std::string other = theirs ? printed("%.3f%s", *theirs, unit) : "-";
    std::printf("%-44s %12s %12s %8s\n", what.c_str(), printed("%.3f%s", ours, unit).c_str(), other.c_str(),
                ratio(ours, theirs).c_str());
  };
  for (std::size_t i = 0; const VoiceFigures& v : t.voices) {
    row(printed("load, voice %d", v.model), v.loadSeconds,
        their([&](const Sitting& s) { return s.voices.at(i).loadSeconds; }), " s");
    ++i;
  }
  const auto mib = [&](const std::string& what, double ours, std::optional<double> theirs) {
    const std::string other = theirs ? printed("%.0f MiB", *theirs) : "-";
    std::printf("%-44s %12s %12s %8s\n", what.c_str(), printed("%.0f MiB", ours).c_str(), other.c_str(),
                ratio(ours, theirs).c_str());
  };
  mib("resident, before loading", t.rssBefore, their([](const Sitting& s) { return s.rssBefore; }));
  mib("resident, three voices loaded", t.rssLoaded, their([](const Sitting& s) { return s.rssLoaded; }));
  mib("resident, after a sentence with each", t.rssAfterSentence,
      their([](const Sitting& s) { return s.rssAfterSentence; }));
  for (std::size_t i = 0; i < t.voices.size(); ++i) {
    row(printed("synthesis, voice %d (%.1f s of audio)", t.voices[i].model, t.voices[i].audioSeconds),
        t.voices[i].synthesisSeconds,
        their([&](const Sitting& s) { return s.voices.at(i).synthesisSeconds; }), " s");
    if (r) {
      std::printf("%-44s %12s %12s\n", "  real-time factor",
                  printed("%.3f", t.voices[i].synthesisSeconds / t.voices[i].audioSeconds).c_str(),
                  printed("%.3f", r->voices[i].synthesisSeconds / r->voices[i].audioSeconds).c_str());
    }
    row(printed("  one call per clearance (%.1f s of audio)", t.voices[i].eachAudioSeconds),
        t.voices[i].eachSeconds, their([&](const Sitting& s) { return s.voices.at(i).eachSeconds; }), " s");
    if (r) {
      std::printf("%-44s %12s %12s\n", "  real-time factor, one call each",
                  printed("%.3f", t.voices[i].eachSeconds / t.voices[i].eachAudioSeconds).c_str(),
                  printed("%.3f", r->voices[i].eachSeconds / r->voices[i].eachAudioSeconds).c_str());
    }
  }
  std::uintmax_t modelBytes = 0;
  for (const Voice& v : kBuiltInVoices) modelBytes += talvox::findVoiceModelResource(v.model).size();
  const double modelMiB = static_cast<double>(modelBytes) / 1048576.0;
  std::printf("Talvox resident memory (MiB): %s\n", t.rssDetail.c_str());
  std::printf(
      "built-in models: %.0f MiB; resident with three loaded %.2fx that (%.2fx counting from before "
      "loading), "
      "after a sentence each %.2fx (%.2fx)\n\n",
      modelMiB, t.rssLoaded / modelMiB, (t.rssLoaded - t.rssBefore) / modelMiB, t.rssAfterSentence / modelMiB,
      (t.rssAfterSentence - t.rssBefore) / modelMiB);
  std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) try {
  if (argc == 2 && std::string_view(argv[1]) == "--memory_probe") return memoryProbe();
  benchmark::Initialize(&argc, argv);
  std::string python;
  if (const char* fromEnv = std::getenv("TALVOX_BENCH_PYTHON")) python = fromEnv;
  int runs = 5;
  std::size_t sentences = 24;
  bool sittingOnly = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--runtime_python=")) {
      python = arg.substr(17);
    } else if (arg.starts_with("--sitting_runs=")) {
      runs = std::max(1, std::atoi(argv[i] + 15));
    } else if (arg.starts_with("--sitting_sentences=")) {
      sentences = static_cast<std::size_t>(std::max(1, std::atoi(argv[i] + 20)));
    } else if (arg == "--sitting_only") {
      sittingOnly = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  const std::vector<std::string> texts = clearances(sentences);
  if (texts.empty()) {
    std::printf("no clearances in %s\n", TALVOX_BENCH_SENTENCES);
    return 1;
  }
  // Talvox first, while this process is fresh; the runtime's side runs in a process of its own.
  const Sitting talvox = measureTalvox(texts.front(), texts, runs);
  const std::optional<Sitting> runtime =
      python.empty() ? std::nullopt : measureRuntime(python, texts.front(), texts, runs);
  printSitting(talvox, runtime, texts.size(), runs);

  if (!sittingOnly) benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "talvox_synthesis_bench: %s\n", e.what());
  return 1;
}
