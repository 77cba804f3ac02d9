#include "voice_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "debug_log.h"
#include "file_read.h"
#include "heap_trim.h"
#include "support/stand_in_voices.h"

namespace talvox {
namespace {

using testing::standInVoices;

// Ids of the standard phoneme map: start, pad, a few sounds of "hello", end.
const std::vector<std::int64_t> kHello = {1, 0, 20, 0, 59, 0, 24, 0, 120, 0, 27, 0, 100, 0, 2};

// A loader that never finds the GPU provider, so the tests never depend on one being installed.
ort::ProviderLoader noProvider() {
  // The symbol lookup is left empty, so the engine has to stop at the null module and must not go
  // on to ask for a symbol.
  return {[](const char*) -> void* { return nullptr; }, nullptr};
}

// Sums in double so that many small squares are not lost to float rounding. No samples give 0
// instead of a division by zero, which then fails the audibility check.
double rms(const std::vector<float>& s) {
  double sum = 0;
  for (float v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
}

// Fundamental frequency of a steady stretch, from the strongest autocorrelation lag in 60-400 Hz.
double pitchOf(const std::vector<float>& s, std::size_t from, std::size_t length, int rate) {
  // A high pitch means a short lag, so the upper frequency gives the lower bound. At 22050 Hz the
  // lags run from 55 to 367 samples.
  const int minLag = rate / 400;
  const int maxLag = rate / 60;
  double best = -1;
  int bestLag = 0;
  for (int lag = minLag; lag <= maxLag; ++lag) {
    double sum = 0;
    // Reads up to maxLag samples past the window, so the caller must supply more than from +
    // length samples. With 2048 samples at 22050 Hz, 2415 have to follow from.
    for (std::size_t i = from; i < from + length; ++i) sum += s[i] * s[i + static_cast<std::size_t>(lag)];
    // The strict comparison keeps the shortest lag among equals. Pure silence therefore yields lag
    // 55, or about 400.9 Hz, which falls just outside the range the pitch test accepts.
    if (sum > best) {
      best = sum;
      bestLag = lag;
    }
  }
  // Whole lags make the result coarse: at 22050 Hz, lag 100 is 220.5 Hz and lag 101 is 218.3 Hz.
  // Comparisons between pitches need a margin wider than that.
  return static_cast<double>(rate) / bestLag;
}

TEST(VoiceModel, BuiltInModelsLoadUnderIncreasingHandles) {
  SynthesisEngine engine(noProvider(), standInVoices);
  EXPECT_FALSE(engine.runtimeReady());
  std::uint64_t expected = 1;
  for (int id : {1001, 1002, 1007}) {
    ASSERT_FALSE(standInVoices(id).empty()) << id;
    const std::uint64_t handle = engine.LoadVoiceModel(id, 22050);
    EXPECT_EQ(handle, expected++) << id;
    auto model = engine.findModel(handle);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->sampleRate, 22050);
    EXPECT_EQ(model->outputNames, std::vector<std::string>{"output"});
  }
  EXPECT_EQ(engine.loadedModelCount(), 3U);
  // Only the low 16 bits of a resource id count.
  EXPECT_EQ(engine.LoadVoiceModel(1001 + 0x10000, 16000), 4U);
}

TEST(VoiceModel, FailedLoadsGiveHandleZeroAndKeepTheRuntime) {
  SynthesisEngine engine(noProvider(), standInVoices);
  DebugCapture capture;
  EXPECT_EQ(engine.LoadVoiceModel(9999, 22050), 0U);
  EXPECT_TRUE(engine.runtimeReady()) << "the setup before the lookup stays";
  const std::vector<std::uint8_t> garbage = {0x08, 0x07, 0xFF, 0xFF, 0x12, 0x00, 0x41};
  EXPECT_EQ(engine.loadVoiceModelFromBytes(garbage, 22050), 0U);
  EXPECT_EQ(engine.loadVoiceModelFromBytes({}, 22050), 0U);
  // A model cut short is as bad as garbage.
  const auto whole = standInVoices(1001);
  EXPECT_EQ(engine.loadVoiceModelFromBytes(whole.first(whole.size() / 2), 22050), 0U);
  EXPECT_EQ(engine.loadedModelCount(), 0U);
  EXPECT_EQ(engine.LoadVoiceModel(1001, 22050), 1U) << "failures take no handle";
  // Only the one provider line of the setup; failed loads say nothing.
  EXPECT_EQ(capture.messages(), std::vector<std::string>{"[Talvox] DML provider not found, using CPU.\n"});
}

TEST(VoiceModel, ModelFilesLoadLikeResourcesWhateverThePath) {
  namespace fs = std::filesystem;
  SynthesisEngine engine(noProvider());
  DebugCapture capture;
  EXPECT_EQ(engine.LoadVoiceModel(1001, 22050), 0U) << "an engine without a finder has no built-in models";

  // A folder and file name beyond ASCII, as a user's download folder may have.
  const fs::path dir =
      fs::temp_directory_path() / testing::pathFromUtf8("talvox_voix_\xC3\xA9t\xC3\xA9_\xE2\x9C\x88");
  fs::remove_all(dir);
  fs::create_directories(dir / "folder.onnx");
  const fs::path copy = dir / testing::pathFromUtf8("voix-\xC3\xA9.onnx");
  fs::copy_file(testing::standInVoicePath(1002), copy);
  std::ofstream(dir / "garbage.onnx", std::ios::binary) << "not a model at all";

  for (const fs::path& bad : {dir / "missing.onnx", dir / "folder.onnx", dir / "garbage.onnx"}) {
    EXPECT_EQ(engine.loadVoiceModelFromFile(testing::utf8Of(bad).c_str(), 22050), 0U) << bad;
  }
  EXPECT_EQ(engine.loadVoiceModelFromFile(nullptr, 22050), 0U);
  const std::uint64_t fromFile = engine.loadVoiceModelFromFile(testing::utf8Of(copy).c_str(), 16000);
  EXPECT_EQ(fromFile, 1U) << "failures take no handle";
  EXPECT_EQ(capture.messages(), std::vector<std::string>{"[Talvox] DML provider not found, using CPU.\n"});
  fs::remove_all(dir);  // the model was read once: the file is no longer needed

  auto model = engine.findModel(fromFile);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->sampleRate, 16000);
  EXPECT_TRUE(model->takesSpeakerId);
  const std::uint64_t fromBytes = engine.loadVoiceModelFromBytes(standInVoices(1002), 22050);
  const RunResult a = engine.RunVoiceModel(*model, kHello, 5, {0.333F, 1.0F, 0.333F});
  const RunResult b = engine.RunVoiceModel(*engine.findModel(fromBytes), kHello, 5, {0.333F, 1.0F, 0.333F});
  ASSERT_EQ(a.code, 0);
  EXPECT_EQ(a.samples, b.samples);
}

// Fails for device 0 and succeeds for any other, since a null status means success to ONNX
// Runtime. An engine that passed the wrong device would then log the enabled line and fail the
// case.
OrtStatus* appendFails(OrtSessionOptions*, int device) {
  return device == 0 ? ort::api().CreateStatus(ORT_FAIL, "no device") : nullptr;
}
// The mirror image of appendFails: just device 0 succeeds, so a wrong device shows up as a failed
// append.
OrtStatus* appendWorks(OrtSessionOptions*, int device) {
  return device == 0 ? nullptr : ort::api().CreateStatus(ORT_FAIL, "wrong device");
}

// One outcome of the provider lookup. The appender is what the symbol lookup hands back, with null
// for a missing symbol, and it plays no part when the module is not found.
struct ProviderCase {
  const char* name;
  bool moduleFound;
  void* appender;
  const char* line;
};

// The stand-in graphs in the runtime's own format, the form the library builds its voices in.
std::string runtimeFormatPath(int model) {
  std::string path = testing::standInVoicePath(model);
  return path.replace(path.size() - 5, 5, ".ort");
}
std::span<const std::uint8_t> runtimeFormatVoices(int id) noexcept {
  static const std::vector<std::uint8_t> bytes =
      readWholeFile<std::vector<std::uint8_t>>(runtimeFormatPath(1002).c_str())
          .value_or(std::vector<std::uint8_t>{});
  if ((id & 0xFFFF) != 1002) return {};
  return bytes;
}

// The session uses a model in the runtime's format in place, weights included: however it comes in,
// it must give the samples of the same graph read from its .onnx form, and bytes that the caller lets
// go of once the load returns must not be the ones it reads.
TEST(VoiceModel, RuntimeFormatGivesTheSamplesOfTheOnnxForm) {
  namespace fs = std::filesystem;
  const auto ortBytes = runtimeFormatVoices(1002);
  ASSERT_FALSE(ortBytes.empty()) << runtimeFormatPath(1002);
  EXPECT_TRUE(isRuntimeFormat(ortBytes));
  EXPECT_FALSE(isRuntimeFormat(standInVoices(1002)));
  EXPECT_FALSE(isRuntimeFormat(ortBytes.first(8)));

  SynthesisEngine engine(noProvider(), runtimeFormatVoices);
  const Scales noiseOff{0.0F, 1.0F, 0.0F};
  const std::uint64_t onnx = engine.loadVoiceModelFromFile(testing::standInVoicePath(1002).c_str(), 22050);
  const RunResult expected = engine.RunVoiceModel(*engine.findModel(onnx), kHello, 5, noiseOff);
  ASSERT_EQ(expected.code, 0);
  ASSERT_GT(expected.samples.size(), 1000U);

  std::uint64_t fromBytes = 0;
  {
    std::vector<std::uint8_t> callers(ortBytes.begin(), ortBytes.end());
    fromBytes = engine.loadVoiceModelFromBytes(callers, 22050);
    std::fill(callers.begin(), callers.end(), std::uint8_t{0xA5});
  }
  const fs::path file = fs::temp_directory_path() / "talvox_runtime_format_voice.ort";
  fs::copy_file(runtimeFormatPath(1002), file, fs::copy_options::overwrite_existing);
  const std::uint64_t fromFile = engine.loadVoiceModelFromFile(testing::utf8Of(file).c_str(), 22050);
  fs::remove(file);
  const std::uint64_t fromFinder = engine.LoadVoiceModel(1002, 22050);

  const struct {
    const char* way;
    std::uint64_t handle;
  } ways[] = {{"bytes let go of", fromBytes}, {"file", fromFile}, {"built in", fromFinder}};
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    ASSERT_NE(w.handle, 0U);
    const auto model = engine.findModel(w.handle);
    EXPECT_TRUE(model->takesSpeakerId);
    EXPECT_EQ(model->outputNames, std::vector<std::string>{"output"});
    for (int run = 0; run < 2; ++run) {  // the arena given back after a run serves the next alike
      const RunResult got = engine.RunVoiceModel(*model, kHello, 5, noiseOff);
      ASSERT_EQ(got.code, 0);
      EXPECT_EQ(got.samples, expected.samples);
    }
  }
  // A model in that format cut short fails like any other.
  EXPECT_EQ(engine.loadVoiceModelFromBytes(ortBytes.first(ortBytes.size() / 2), 22050), 0U);
}

TEST(VoiceModel, DirectMlLookupLogsExactlyOneLinePerSetup) {
  static int moduleToken = 0;
  const ProviderCase cases[] = {
      {"missing module", false, nullptr, "[Talvox] DML provider not found, using CPU.\n"},
      {"missing symbol", true, nullptr, "[Talvox] DML appender symbol missing, using CPU.\n"},
      {"append fails", true, reinterpret_cast<void*>(&appendFails),
       "[Talvox] DML append failed, using CPU.\n"},
      {"append works", true, reinterpret_cast<void*>(&appendWorks), "[Talvox] DirectML EP enabled.\n"},
  };
  for (const ProviderCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> opened;
    ort::ProviderLoader loader{[&](const char* module) -> void* {
                                 opened.emplace_back(module);
                                 return c.moduleFound ? &moduleToken : nullptr;
                               },
                               [&](void* module, const char* symbol) -> void* {
                                 EXPECT_EQ(module, &moduleToken);
                                 EXPECT_STREQ(symbol, "OrtSessionOptionsAppendExecutionProvider_DML");
                                 return c.appender;
                               }};
    SynthesisEngine engine(loader, standInVoices);
    DebugCapture capture;
    // Two loads, one setup: one line. The CPU provider runs the model in every case.
    const std::uint64_t a = engine.LoadVoiceModel(1001, 22050);
    const std::uint64_t b = engine.LoadVoiceModel(1002, 22050);
    EXPECT_EQ(capture.messages(), std::vector<std::string>{c.line});
    if (std::string(c.name) != "append works") {
      ASSERT_NE(a, 0U);
      ASSERT_NE(b, 0U);
      EXPECT_EQ(engine.RunVoiceModel(*engine.findModel(a), kHello, 0, {}).code, 0);
    }
    EXPECT_EQ(opened, std::vector<std::string>{ort::kDirectMlModule});
    // After a shutdown the next load sets up again, with its line again.
    engine.shutdown();
    EXPECT_EQ(engine.LoadVoiceModel(1001, 22050), 1U);
    EXPECT_EQ(capture.messages().size(), 2U);
  }
}

TEST(VoiceModel, OutputIsAudioReadWhateverTheDimensionOrder) {
  SynthesisEngine engine(noProvider(), standInVoices);
  for (int id : {1001, 1002, 1007}) {
    SCOPED_TRACE(id);
    const std::uint64_t handle = engine.LoadVoiceModel(id, 22050);
    auto model = engine.findModel(handle);
    ASSERT_NE(model, nullptr);
    const RunResult run = engine.RunVoiceModel(*model, kHello, 3, {0.333F, 1.0F, 0.333F});
    ASSERT_EQ(run.code, 0);
    ASSERT_EQ(run.shape.size(), 4U);
    const auto product =
        std::accumulate(run.shape.begin(), run.shape.end(), std::int64_t{1}, std::multiplies<>());
    EXPECT_EQ(static_cast<std::size_t>(product), run.samples.size());
    EXPECT_GT(run.samples.size(), 22050U / 4) << "a word lasts a while";
    EXPECT_GT(rms(run.samples), 0.02) << "audible";
    const auto peak = std::max_element(run.samples.begin(), run.samples.end(),
                                       [](float x, float y) { return std::fabs(x) < std::fabs(y); });
    EXPECT_LE(std::fabs(*peak), 1.0F);
    // The stand-ins put the time axis in a different place each, as real voices may.
    const std::size_t timeAxis = id == 1001 ? 3 : id == 1002 ? 2 : 1;
    for (std::size_t axis = 0; axis < 4; ++axis) {
      EXPECT_EQ(run.shape[axis] > 1, axis == timeAxis) << "axis " << axis;
    }
  }
}

TEST(VoiceModel, RunsAreDeterministicAndFollowTheScales) {
  SynthesisEngine engine(noProvider(), standInVoices);
  auto model = engine.findModel(engine.LoadVoiceModel(1001, 22050));
  ASSERT_NE(model, nullptr);
  const RunResult base = engine.RunVoiceModel(*model, kHello, 0, {0.333F, 1.0F, 0.333F});
  const RunResult again = engine.RunVoiceModel(*model, kHello, 0, {0.333F, 1.0F, 0.333F});
  ASSERT_EQ(base.code, 0);
  EXPECT_EQ(base.samples, again.samples);

  // Each id's duration is truncated separately, so twice the scale is twice as long within one
  // sample per id.
  const RunResult slow = engine.RunVoiceModel(*model, kHello, 0, {0.333F, 2.0F, 0.333F});
  const RunResult fast = engine.RunVoiceModel(*model, kHello, 0, {0.333F, 0.5F, 0.333F});
  ASSERT_EQ(slow.code, 0);
  ASSERT_EQ(fast.code, 0);
  const auto n = static_cast<double>(kHello.size());
  EXPECT_NEAR(static_cast<double>(slow.samples.size()), 2.0 * base.samples.size(), n);
  EXPECT_NEAR(static_cast<double>(fast.samples.size()), 0.5 * base.samples.size(), n);
  // The noise scales vary the sound but not its length.
  const RunResult noisy = engine.RunVoiceModel(*model, kHello, 0, {0.9F, 1.0F, 0.9F});
  EXPECT_EQ(noisy.samples.size(), base.samples.size());
  EXPECT_NE(noisy.samples, base.samples);
  // Extreme scales stay bounded instead of asking for endless audio.
  for (float scale : {0.0F, -3.0F, std::nanf(""), 1e30F}) {
    const RunResult odd = engine.RunVoiceModel(*model, kHello, 0, {0.333F, scale, 0.333F});
    EXPECT_EQ(odd.code, 0) << scale;
    EXPECT_LE(odd.samples.size(), kHello.size() * 2 * 22050) << scale;
  }
}

TEST(VoiceModel, SpeakerSetsThePitchAcrossTheWholeTable) {
  struct Voice {
    int id;
    int speakers;
  };
  SynthesisEngine engine(noProvider(), standInVoices);
  // A long open vowel, so the pitch is steady in the middle.
  std::vector<std::int64_t> vowel = {1, 0};
  for (int i = 0; i < 12; ++i) vowel.insert(vowel.end(), {51, 122});
  vowel.push_back(2);
  for (Voice v : {Voice{1001, 904}, Voice{1002, 109}, Voice{1007, 375}}) {
    SCOPED_TRACE(v.id);
    auto model = engine.findModel(engine.LoadVoiceModel(v.id, 22050));
    ASSERT_NE(model, nullptr);
    std::vector<double> pitches;
    for (int speaker : {0, 1, v.speakers - 1}) {
      const RunResult run = engine.RunVoiceModel(*model, vowel, speaker, {0.0F, 1.0F, 0.0F});
      ASSERT_EQ(run.code, 0) << speaker;
      pitches.push_back(pitchOf(run.samples, run.samples.size() / 2, 2048, 22050));
      EXPECT_GT(pitches.back(), 60.0);
      EXPECT_LT(pitches.back(), 400.0);
    }
    // Beyond the last row of the speaker table the model itself refuses.
    EXPECT_EQ(engine.RunVoiceModel(*model, vowel, v.speakers, {}).code, TALVOX_RUNTIME_ERROR);
    // Speaker 0 is the lowest voice of the table, speaker 1 far above it.
    EXPECT_GT(pitches[1], pitches[0] * 1.6);
    EXPECT_NE(std::lround(pitches[2]), std::lround(pitches[0]));
  }
}

TEST(VoiceModel, RuntimeErrorsBecomeCode14) {
  SynthesisEngine engine(noProvider(), standInVoices);
  auto model = engine.findModel(engine.LoadVoiceModel(1001, 22050));
  ASSERT_NE(model, nullptr);
  const std::vector<std::int64_t> outsideTable = {1, 0, 4000, 0, 2};
  EXPECT_EQ(engine.RunVoiceModel(*model, outsideTable, 0, {}).code, TALVOX_RUNTIME_ERROR);
  EXPECT_EQ(engine.RunVoiceModel(*model, kHello, -100000, {}).code, TALVOX_RUNTIME_ERROR);
  EXPECT_EQ(engine.RunVoiceModel(*model, {}, 0, {}).code, TALVOX_RUNTIME_ERROR) << "no ids at all";
  // The session is still good afterwards.
  EXPECT_EQ(engine.RunVoiceModel(*model, kHello, 0, {}).code, 0);
}

TEST(VoiceModel, UnloadAndShutdownNeverFreeAModelInUse) {
  SynthesisEngine engine(noProvider(), standInVoices);
  const std::uint64_t first = engine.LoadVoiceModel(1001, 22050);
  const std::uint64_t second = engine.LoadVoiceModel(1001, 22050);
  EXPECT_EQ(first, 1U);
  EXPECT_EQ(second, 2U);
  auto held = engine.findModel(first);
  engine.unloadModel(first);
  engine.unloadModel(first);  // unknown now: ignored
  engine.unloadModel(12345);  // never known: ignored
  EXPECT_EQ(engine.findModel(first), nullptr);
  EXPECT_NE(engine.findModel(second), nullptr);
  EXPECT_EQ(engine.RunVoiceModel(*held, kHello, 0, {}).code, 0) << "the holder still runs it";

  engine.shutdown();
  EXPECT_EQ(engine.loadedModelCount(), 0U);
  EXPECT_FALSE(engine.runtimeReady());
  EXPECT_EQ(engine.RunVoiceModel(*held, kHello, 0, {}).code, 0) << "and its runtime with it";
  held.reset();
  EXPECT_EQ(engine.LoadVoiceModel(1001, 22050), 1U) << "handles start again";
}

TEST(VoiceModel, ConcurrentLoadsRunsAndUnloads) {
  SynthesisEngine engine(noProvider(), standInVoices);
  const std::uint64_t keep = engine.LoadVoiceModel(1001, 22050);
  ASSERT_NE(keep, 0U);
  std::vector<std::thread> threads;
  threads.reserve(4);
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 6; ++i) {
        const std::uint64_t mine = engine.LoadVoiceModel(t % 2 == 0 ? 1002 : 1007, 22050);
        auto model = engine.findModel(t % 2 == 0 ? mine : keep);
        if (model == nullptr || engine.RunVoiceModel(*model, kHello, t, {}).code != 0) {
          ++failures[static_cast<std::size_t>(t)];
        }
        engine.unloadModel(mine);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
  EXPECT_EQ(engine.loadedModelCount(), 1U);
}

}  // namespace
}  // namespace talvox

namespace talvox {
namespace {

// Polls for up to five seconds: the trim runs on its own thread.
bool trimmedWithin(const std::atomic<int>& trims, int expected) {
  for (int i = 0; i < 500 && trims.load() < expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return trims.load() == expected;
}

TEST(IdleHeapTrim, TrimsOnceAfterTheRunsPauseAndNeverDuringOne) {
  std::atomic<int> trims{0};
  const std::chrono::milliseconds idle(20);
  IdleHeapTrim trim(idle, [&] { ++trims; });
  std::this_thread::sleep_for(idle * 5);
  EXPECT_EQ(trims.load(), 0) << "nothing ran yet";
  {
    const IdleHeapTrim::Busy run(trim);
    std::this_thread::sleep_for(idle * 5);
    EXPECT_EQ(trims.load(), 0) << "trimmed while a run was held";
    {
      const IdleHeapTrim::Busy other(trim);  // a second caller's run, ending first
    }
    std::this_thread::sleep_for(idle * 5);
    EXPECT_EQ(trims.load(), 0) << "trimmed while the first run was still held";
  }
  EXPECT_TRUE(trimmedWithin(trims, 1));
  std::this_thread::sleep_for(idle * 5);
  EXPECT_EQ(trims.load(), 1) << "trimmed again without a run between";
  { const IdleHeapTrim::Busy again(trim); }
  EXPECT_TRUE(trimmedWithin(trims, 2));
}

TEST(IdleHeapTrim, AStopWithATrimDueEndsAtOnceWithoutTrimming) {
  std::atomic<int> trims{0};
  const auto started = std::chrono::steady_clock::now();
  {
    IdleHeapTrim trim(std::chrono::hours(1), [&] { ++trims; });
    const IdleHeapTrim::Busy run(trim);
  }
  EXPECT_EQ(trims.load(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::minutes(1));
}

}  // namespace
}  // namespace talvox
