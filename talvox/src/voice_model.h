// Voice models: loading them into inference sessions, keeping them under numeric handles, and running
// one on a sequence of phoneme ids.
#ifndef TALVOX_VOICE_MODEL_H
#define TALVOX_VOICE_MODEL_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "onnx_runtime.h"
#include "talvox.h"

namespace talvox {

struct VoiceIds;  // voice.h

struct VoiceModel {
  // Declared first so that it is released last: the session needs its environment to the end.
  std::shared_ptr<ort::Runtime> runtime;
  // A model in the runtime's own format that did not come from the library's resources: the session
  // uses these bytes in place (its weights included), so they live as long as it does.
  std::vector<std::uint8_t> ownBytes;
  ort::Ptr<OrtSession> session;
  std::int32_t sampleRate = 0;
  std::vector<std::string> outputNames;
  // Single-speaker voices declare no "sid" input, and the runtime rejects an input it does not know.
  bool takesSpeakerId = false;
  // The phoneme ids of the voice's own configuration; null when it is not known.
  std::shared_ptr<const VoiceIds> ownIds;
};

// The "scales" input, in the order the model takes it.
struct Scales {
  float noiseScale = 0.333F;
  float lengthScale = 1.0F;
  float noiseW = 0.333F;
};

struct RunResult {
  int code = 0;
  std::vector<float> samples;
  std::vector<std::int64_t> shape;  // of output 0, as the model gave it
};

// Receives the samples of a run (and the output's shape) while the session lock is still held;
// returns its own result code.
using SampleConsumer =
    std::function<int(std::span<const float> samples, std::span<const std::int64_t> shape)>;

// What becomes of the buffers a run took once it ends: given back to the system, or kept for a run
// that follows at once (the next phrase of the same text), which then finds them ready. Where the
// heap is trimmed when idle (heapTrimmedWhenIdle), both keep them and the trim gives them back once
// the runs pause.
enum class RunMemory { giveBack, keep };

// Whether `bytes` are a model in the runtime's own format (the form the library builds in), which the
// runtime reads in place, rather than a .onnx model, which it parses into a copy of its own.
bool isRuntimeFormat(std::span<const std::uint8_t> bytes) noexcept;

// Where LoadVoiceModel finds built-in models by resource id (in the runtime's own format, valid for
// the life of the process): empty bytes for an unknown id.
using ModelFinder = std::span<const std::uint8_t> (*)(int resourceId) noexcept;

// Where a finder's bytes lie: anywhere (a test's copies in the heap), or in read-only pages of the
// program's image, which the system reads again from the file when they are touched after being let
// go. Only the latter may be let go.
enum class ModelPages { anywhere, image };

// The loaded models and the runtime objects they share, guarded by one lock. The library keeps one
// for the process, with its built-in voices; tests make their own, with the stand-in graphs.
class SynthesisEngine {
 public:
  // Without a finder, LoadVoiceModel knows no resource id.
  explicit SynthesisEngine(ort::ProviderLoader providerLoader = ort::systemProviderLoader(),
                           ModelFinder models = nullptr, ModelPages pages = ModelPages::anywhere);
  ~SynthesisEngine();
  SynthesisEngine(const SynthesisEngine&) = delete;
  SynthesisEngine& operator=(const SynthesisEngine&) = delete;

  // Loads built-in model resource `resourceId` (low 16 bits). The handle, or 0 on any failure.
  // `ownIds` travel with the model.
  std::uint64_t LoadVoiceModel(int resourceId, std::int32_t sampleRate,
                               std::shared_ptr<const VoiceIds> ownIds = nullptr);
  // The same from bytes the caller keeps alive for the call (a .onnx model, or one in the runtime's
  // own format, which is then copied for the model's life).
  std::uint64_t loadVoiceModelFromBytes(std::span<const std::uint8_t> modelBytes, std::int32_t sampleRate,
                                        std::shared_ptr<const VoiceIds> ownIds = nullptr);
  // The same from a model file, either form (a UTF-8 path; wide-character open on Windows).
  std::uint64_t loadVoiceModelFromFile(const char* path, std::int32_t sampleRate,
                                       std::shared_ptr<const VoiceIds> ownIds = nullptr);

  // The model under `handle`, kept alive for the caller even if it is unloaded meanwhile; null when
  // unknown.
  std::shared_ptr<const VoiceModel> findModel(std::uint64_t handle);

  void unloadModel(std::uint64_t handle);
  // Drops every model and the runtime objects; handles start again at 1.
  void shutdown();

  // Runs `model` once; samples on success, else TALVOX_NO_OUTPUT or TALVOX_RUNTIME_ERROR.
  RunResult RunVoiceModel(const VoiceModel& model, std::span<const std::int64_t> ids, std::int32_t speakerId,
                          const Scales& scales, RunMemory afterRun = RunMemory::giveBack);
  // Runs `model` once and hands the samples to `consumer` in place, under the session lock. The
  // consumer's result, or TALVOX_NO_OUTPUT or TALVOX_RUNTIME_ERROR.
  int RunVoiceModel(const VoiceModel& model, std::span<const std::int64_t> ids, std::int32_t speakerId,
                    const Scales& scales, const SampleConsumer& consumer,
                    RunMemory afterRun = RunMemory::giveBack);

  std::size_t loadedModelCount();
  bool runtimeReady();

 private:
  bool ensureRuntimeLocked();
  // `model` holds its sample rate and ids, and its own bytes when `modelBytes` are they; the bytes
  // outlive the session either way.
  std::uint64_t addModelLocked(std::shared_ptr<VoiceModel> model, std::span<const std::uint8_t> modelBytes);

  ort::ProviderLoader providerLoader_;
  ModelFinder models_;
  ModelPages pages_;
  std::mutex sessionLock;
  std::shared_ptr<ort::Runtime> runtime_;  // runtimeEnvironment and sessionOptions
  std::unordered_map<std::uint64_t, std::shared_ptr<VoiceModel>> modelRegistry;
  std::atomic<std::uint64_t> nextHandle{1};
};

}  // namespace talvox

#endif  // TALVOX_VOICE_MODEL_H
