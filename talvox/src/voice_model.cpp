#include "voice_model.h"

#include <array>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "file_read.h"
#include "heap_trim.h"

namespace talvox {
namespace {

// Input names in the order the models declare them.
constexpr std::array<const char*, 4> kInputNames = {"input", "input_lengths", "scales", "sid"};

// Nothing is copied: the tensor reads `data` where it lies and does not own it, so the buffer must
// outlive the returned value. `bytes` is a size in bytes, not elements: the three scales pass 12.
ort::Ptr<OrtValue> tensorOver(const OrtMemoryInfo* memory, void* data, std::size_t bytes,
                              std::span<const std::int64_t> shape, ONNXTensorElementDataType type) {
  OrtValue* value = nullptr;
  ort::check(ort::api().CreateTensorWithDataAsOrtValue(memory, data, bytes, shape.data(), shape.size(), type,
                                                       &value));
  return ort::Ptr<OrtValue>(value);
}

// `samples` points into the output tensor and is valid only while that OrtValue lives; `shape` is
// a copy of its own.
struct OutputView {
  std::span<const float> samples;
  std::vector<std::int64_t> shape;
};

// Output 0 read as a flat run of floats, whatever order the model gives its dimensions in.
OutputView samplesOf(OrtValue* output) {
  const OrtApi& api = ort::api();
  OrtTensorTypeAndShapeInfo* rawInfo = nullptr;
  ort::check(api.GetTensorTypeAndShape(output, &rawInfo));
  ort::Ptr<OrtTensorTypeAndShapeInfo> info(rawInfo);

  ONNXTensorElementDataType type = ONNX_TENSOR_ELEMENT_DATA_TYPE_UNDEFINED;
  ort::check(api.GetTensorElementType(info.get(), &type));
  if (type != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT) {
    throw ort::RuntimeError("model output 0 is not a float tensor", ORT_INVALID_GRAPH);
  }
  std::size_t rank = 0;
  ort::check(api.GetDimensionsCount(info.get(), &rank));
  std::vector<std::int64_t> dims(rank);
  ort::check(api.GetDimensions(info.get(), dims.data(), dims.size()));
  // Starting from 1 makes a scalar (rank 0) one sample; {1, 1, 1, 22050} gives 22050, and a zero
  // dimension gives 0.
  std::size_t count = 1;
  for (std::int64_t d : dims) {
    if (d < 0) throw ort::RuntimeError("model output has an unknown dimension", ORT_FAIL);
    const auto size = static_cast<std::size_t>(d);
    // Tests by division, so that neither the element count nor its size in bytes can wrap; `size
    // != 0` keeps the divisor from being zero.
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / sizeof(float) / size) {
      throw ort::RuntimeError("model output is too large", ORT_FAIL);
    }
    count *= size;
  }
  void* data = nullptr;
  ort::check(api.GetTensorMutableData(output, &data));
  if (count != 0 && data == nullptr) {
    throw ort::RuntimeError("model output has no data", ORT_FAIL);
  }
  return {{static_cast<const float*>(data), count}, std::move(dims)};
}

std::shared_ptr<VoiceModel> newModel(std::int32_t sampleRate, std::shared_ptr<const VoiceIds> ownIds) {
  auto model = std::make_shared<VoiceModel>();
  model->sampleRate = sampleRate;
  model->ownIds = std::move(ownIds);
  return model;
}

}  // namespace

bool isRuntimeFormat(std::span<const std::uint8_t> bytes) noexcept {
  // The runtime's format is a flatbuffer whose file identifier, at offset 4, is "ORTM".
  constexpr std::string_view kIdentifier = "ORTM";
  return bytes.size() > 8 &&
         std::equal(kIdentifier.begin(), kIdentifier.end(), bytes.begin() + 4,
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

SynthesisEngine::SynthesisEngine(ort::ProviderLoader providerLoader, ModelFinder models, ModelPages pages)
    : providerLoader_(std::move(providerLoader)), models_(models), pages_(pages) {}

SynthesisEngine::~SynthesisEngine() {
  shutdown();
}

// Expects sessionLock to be held. A failure leaves `runtime_` null, so the next load tries again;
// the first load after Shutdown creates a new runtime the same way.
bool SynthesisEngine::ensureRuntimeLocked() {
  if (runtime_ != nullptr) return true;
  try {
    runtime_ = ort::createRuntime(providerLoader_);
  } catch (const ort::RuntimeError&) {
    return false;
  }
  return true;
}

std::uint64_t SynthesisEngine::addModelLocked(std::shared_ptr<VoiceModel> model,
                                              std::span<const std::uint8_t> modelBytes) {
  if (modelBytes.empty()) return 0;
  try {
    const OrtApi& api = ort::api();
    model->runtime = runtime_;
    OrtSession* session = nullptr;
    ort::check(api.CreateSessionFromArray(runtime_->runtimeEnvironment.get(), modelBytes.data(),
                                          modelBytes.size(), runtime_->sessionOptions.get(), &session));
    model->session.reset(session);
    // Most of the code that created the session is not needed again; what the runs use comes back.
    ort::releaseCodePages();

    OrtAllocator* allocator = nullptr;
    ort::check(api.GetAllocatorWithDefaultOptions(&allocator));
    std::size_t outputCount = 0;
    ort::check(api.SessionGetOutputCount(session, &outputCount));
    model->outputNames.reserve(outputCount);
    for (std::size_t i = 0; i < outputCount; ++i) {
      char* name = nullptr;
      ort::check(api.SessionGetOutputName(session, i, allocator, &name));
      std::unique_ptr<char, std::function<void(char*)>> owned(
          name, [allocator](char* p) { allocator->Free(allocator, p); });
      model->outputNames.emplace_back(name);
    }
    std::size_t inputCount = 0;
    ort::check(api.SessionGetInputCount(session, &inputCount));
    for (std::size_t i = 0; i < inputCount && !model->takesSpeakerId; ++i) {
      char* name = nullptr;
      ort::check(api.SessionGetInputName(session, i, allocator, &name));
      std::unique_ptr<char, std::function<void(char*)>> owned(
          name, [allocator](char* p) { allocator->Free(allocator, p); });
      model->takesSpeakerId = std::string_view(name) == kInputNames[3];
    }

    const std::uint64_t handle = nextHandle.fetch_add(1);
    modelRegistry.emplace(handle, std::move(model));
    return handle;
  } catch (const ort::RuntimeError&) {
    return 0;
  }
}

std::uint64_t SynthesisEngine::LoadVoiceModel(int resourceId, std::int32_t sampleRate,
                                              std::shared_ptr<const VoiceIds> ownIds) {
  std::lock_guard lock(sessionLock);
  if (!ensureRuntimeLocked() || models_ == nullptr) return 0;
  auto model = newModel(sampleRate, std::move(ownIds));
  const std::span<const std::uint8_t> bytes = models_(resourceId & 0xFFFF);
  const std::uint64_t handle = addModelLocked(std::move(model), bytes);
  // Loading read every page of the model, the graph's as well as the weights'; only the weights are
  // read again, as the runs need them.
  if (handle != 0 && pages_ == ModelPages::image) dropImagePages(bytes);
  return handle;
}

std::uint64_t SynthesisEngine::loadVoiceModelFromBytes(std::span<const std::uint8_t> modelBytes,
                                                       std::int32_t sampleRate,
                                                       std::shared_ptr<const VoiceIds> ownIds) {
  auto model = newModel(sampleRate, std::move(ownIds));
  if (isRuntimeFormat(modelBytes)) {
    model->ownBytes.assign(modelBytes.begin(), modelBytes.end());
    modelBytes = model->ownBytes;
  }
  std::lock_guard lock(sessionLock);
  if (!ensureRuntimeLocked()) return 0;
  return addModelLocked(std::move(model), modelBytes);
}

std::uint64_t SynthesisEngine::loadVoiceModelFromFile(const char* path, std::int32_t sampleRate,
                                                      std::shared_ptr<const VoiceIds> ownIds) {
  if (path == nullptr) return 0;
  // Read before the lock: a model file is tens of megabytes. A .onnx model's bytes go once the
  // session exists; the runtime's own format stays with the model.
  auto bytes = readWholeFile<std::vector<std::uint8_t>>(openUtf8ForReading(path));
  if (!bytes) return 0;
  auto model = newModel(sampleRate, std::move(ownIds));
  std::span<const std::uint8_t> modelBytes = *bytes;
  if (isRuntimeFormat(modelBytes)) {
    model->ownBytes = std::move(*bytes);
    modelBytes = model->ownBytes;
  }
  std::lock_guard lock(sessionLock);
  if (!ensureRuntimeLocked()) return 0;
  return addModelLocked(std::move(model), modelBytes);
}

std::shared_ptr<const VoiceModel> SynthesisEngine::findModel(std::uint64_t handle) {
  std::lock_guard lock(sessionLock);
  auto it = modelRegistry.find(handle);
  // The pointer is copied under the lock, so an unload right after cannot free the model in the
  // caller's hands.
  return it == modelRegistry.end() ? nullptr : it->second;
}

void SynthesisEngine::unloadModel(std::uint64_t handle) {
  // A synthesis that still holds the model keeps it until it ends; otherwise it is released here.
  std::lock_guard lock(sessionLock);
  modelRegistry.erase(handle);
}

void SynthesisEngine::shutdown() {
  std::lock_guard lock(sessionLock);
  // Sessions first, then the options and the environment, unless a running synthesis still holds
  // some of them: the last holder then releases them in the same order.
  modelRegistry.clear();
  runtime_.reset();
  nextHandle.store(1);
}

std::size_t SynthesisEngine::loadedModelCount() {
  std::lock_guard lock(sessionLock);
  return modelRegistry.size();
}

bool SynthesisEngine::runtimeReady() {
  std::lock_guard lock(sessionLock);
  return runtime_ != nullptr;
}

RunResult SynthesisEngine::RunVoiceModel(const VoiceModel& model, std::span<const std::int64_t> ids,
                                         std::int32_t speakerId, const Scales& scales, RunMemory afterRun) {
  RunResult result;
  result.code = RunVoiceModel(
      model, ids, speakerId, scales,
      [&](std::span<const float> samples, std::span<const std::int64_t> shape) {
        result.samples.assign(samples.begin(), samples.end());
        result.shape.assign(shape.begin(), shape.end());
        return 0;
      },
      afterRun);
  if (result.code != 0) {
    result.samples.clear();
    result.shape.clear();
  }
  return result;
}

int SynthesisEngine::RunVoiceModel(const VoiceModel& model, std::span<const std::int64_t> ids,
                                   std::int32_t speakerId, const Scales& scales,
                                   const SampleConsumer& consumer, RunMemory afterRun) {
  try {
    const OrtApi& api = ort::api();
    OrtMemoryInfo* rawMemory = nullptr;
    ort::check(api.CreateCpuMemoryInfo(OrtArenaAllocator, OrtMemTypeDefault, &rawMemory));
    ort::Ptr<OrtMemoryInfo> memory(rawMemory);

    // The tensors wrap these buffers without copying; the runtime only reads inputs.
    auto* idData = const_cast<std::int64_t*>(ids.data());
    auto idCount = static_cast<std::int64_t>(ids.size());
    std::array<float, 3> scaleData = {scales.noiseScale, scales.lengthScale, scales.noiseW};
    std::int64_t speaker = speakerId;
    const std::array<std::int64_t, 2> idShape = {1, idCount};
    const std::array<std::int64_t, 1> oneShape = {1};
    const std::array<std::int64_t, 1> scaleShape = {3};

    std::array<ort::Ptr<OrtValue>, 4> inputs = {
        tensorOver(memory.get(), idData, ids.size_bytes(), idShape, ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64),
        tensorOver(memory.get(), &idCount, sizeof idCount, oneShape, ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64),
        tensorOver(memory.get(), scaleData.data(), sizeof scaleData, scaleShape,
                   ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT),
        tensorOver(memory.get(), &speaker, sizeof speaker, oneShape, ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64),
    };
    const std::array<const OrtValue*, 4> inputValues = {inputs[0].get(), inputs[1].get(), inputs[2].get(),
                                                        inputs[3].get()};
    std::vector<const char*> outputNames;
    outputNames.reserve(model.outputNames.size());
    for (const std::string& name : model.outputNames) outputNames.push_back(name.c_str());

    std::lock_guard lock(sessionLock);
    std::vector<OrtValue*> rawOutputs(outputNames.size(), nullptr);
    const std::size_t inputCount = model.takesSpeakerId ? inputValues.size() : inputValues.size() - 1;
    // Where the heap is trimmed when idle, the run only holds the trim off; the countdown starts once
    // its outputs are freed. Elsewhere what a text takes is given back by its last run (the run
    // options shrink the arena; the C heap then returns the freed pages): otherwise each voice would
    // keep its longest phrase's worth. Kept, the buffers serve the next run without being mapped and
    // faulted in afresh.
    IdleHeapTrim* idle = model.runtime->idleTrim.get();
    std::optional<IdleHeapTrim::Busy> busy;
    if (idle != nullptr) busy.emplace(*idle);
    const bool giveBack = idle == nullptr && afterRun == RunMemory::giveBack;
    std::optional<TrimHeapOnExit> trim;
    if (giveBack) trim.emplace();
    OrtStatus* status =
        api.Run(model.session.get(), giveBack ? model.runtime->runOptions.get() : nullptr, kInputNames.data(),
                inputValues.data(), inputCount, outputNames.data(), outputNames.size(), rawOutputs.data());
    std::vector<ort::Ptr<OrtValue>> outputs;
    outputs.reserve(rawOutputs.size());
    for (OrtValue* value : rawOutputs) outputs.emplace_back(value);
    ort::check(status);
    if (outputs.empty() || outputs.front() == nullptr) return TALVOX_NO_OUTPUT;
    const OutputView view = samplesOf(outputs.front().get());
    return consumer(view.samples, view.shape);
  } catch (const ort::RuntimeError&) {
    return TALVOX_RUNTIME_ERROR;
  }
}

}  // namespace talvox
