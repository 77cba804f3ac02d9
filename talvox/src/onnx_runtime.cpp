#include "onnx_runtime.h"

#include <array>

#include "debug_log.h"

namespace talvox::ort {
namespace {

const OrtApi* fetchApi() noexcept {
  const OrtApiBase* base = OrtGetApiBase();
  // GetApi returns null when the runtime is too old for the requested version; that null is kept,
  // and api() reports it at first use.
  return base == nullptr ? nullptr : base->GetApi(kApiVersion);
}

// Taken once while the library loads, as every later call needs it.
const OrtApi* const apiTable = fetchApi();

void appendDirectMl(OrtSessionOptions* options, const ProviderLoader& loader) {
  // The module is never closed: a provider may have registered state the runtime still uses.
  void* module = loader.open ? loader.open(kDirectMlModule) : nullptr;
  if (module == nullptr) {
    debugOutput("[Talvox] DML provider not found, using CPU.\n");
    return;
  }
  void* symbol = loader.symbol ? loader.symbol(module, kDirectMlAppender) : nullptr;
  if (symbol == nullptr) {
    debugOutput("[Talvox] DML appender symbol missing, using CPU.\n");
    return;
  }
  auto append = reinterpret_cast<DirectMlAppender>(symbol);
  // The status goes to an owner instead of to check, as a failure here must release it but not
  // throw.
  Ptr<OrtStatus> status(append(options, 0));
  if (status != nullptr) {
    debugOutput("[Talvox] DML append failed, using CPU.\n");
    return;
  }
  debugOutput("[Talvox] DirectML EP enabled.\n");
}

}  // namespace

const OrtApi* apiOrNull() noexcept {
  return apiTable;
}

const OrtApi& api() {
  if (apiTable == nullptr) {
    throw RuntimeError("inference runtime does not offer API version 23", ORT_FAIL);
  }
  return *apiTable;
}

void check(OrtStatus* status) {
  if (status == nullptr) return;
  Ptr<OrtStatus> owned(status);
  const char* message = api().GetErrorMessage(status);
  throw RuntimeError(message != nullptr ? message : "inference runtime error", api().GetErrorCode(status));
}

namespace {

// No arena: the heap already keeps freed blocks for the next run (fast back-to-back texts), and can
// give them back on its own once the runs pause, which an arena can only do inside a run.
void useHeapTrimmedWhenIdle(const OrtApi& a, OrtSessionOptions* options, Runtime& runtime) {
  check(a.DisableCpuMemArena(options));
  keepFreedBlocksForReuse();
  runtime.idleTrim = std::make_unique<IdleHeapTrim>(kIdleBeforeTrim);
}

// One CPU arena for every session instead of one each: runs never overlap (they queue on one lock),
// so what one voice's run leaves free serves the next voice's. It grows by what is asked, not by
// doubling, so a sentence's buffers take no more than they need; a text's last run shrinks it.
void shareOneShrinkingArena(const OrtApi& a, OrtEnv* env, OrtSessionOptions* options, Runtime& runtime) {
  OrtRunOptions* runOptions = nullptr;
  check(a.CreateRunOptions(&runOptions));
  runtime.runOptions.reset(runOptions);
  check(a.AddRunConfigEntry(runOptions, "memory.enable_memory_arena_shrinkage", "cpu:0"));

  OrtArenaCfg* arena = nullptr;
  const std::array<const char*, 2> arenaKeys = {"arena_extend_strategy", "initial_chunk_size_bytes"};
  const std::array<std::size_t, 2> arenaValues = {1 /* kSameAsRequested */, std::size_t{64} * 1024};
  check(a.CreateArenaCfgV2(arenaKeys.data(), arenaValues.data(), arenaKeys.size(), &arena));
  const Ptr<OrtArenaCfg> arenaOwned(arena);
  OrtMemoryInfo* cpu = nullptr;
  check(a.CreateCpuMemoryInfo(OrtArenaAllocator, OrtMemTypeDefault, &cpu));
  const Ptr<OrtMemoryInfo> cpuOwned(cpu);
  check(a.CreateAndRegisterAllocator(env, cpu, arena));
  check(a.AddSessionConfigEntry(options, "session.use_env_allocators", "1"));
}

}  // namespace

std::shared_ptr<Runtime> createRuntime(const ProviderLoader& loader) {
  const OrtApi& a = api();
  auto runtime = std::make_shared<Runtime>();
  OrtEnv* env = nullptr;
  check(a.CreateEnv(ORT_LOGGING_LEVEL_WARNING, "Talvox", &env));
  runtime->runtimeEnvironment.reset(env);

  OrtSessionOptions* options = nullptr;
  check(a.CreateSessionOptions(&options));
  runtime->sessionOptions.reset(options);
  check(a.SetSessionGraphOptimizationLevel(options, ORT_ENABLE_ALL));
  // One core per run: concurrent callers queue on the session lock instead of fighting for cores.
  check(a.SetIntraOpNumThreads(options, 1));
  check(a.SetInterOpNumThreads(options, 1));
  check(a.SetSessionExecutionMode(options, ORT_SEQUENTIAL));
  // The built-in models are in the runtime's own format: the session reads the graph and the weights
  // where they lie, instead of parsing them into a copy beside the library's pages. A .onnx model is
  // parsed as before.
  check(a.AddSessionConfigEntry(options, "session.use_ort_model_bytes_directly", "1"));
  check(a.AddSessionConfigEntry(options, "session.use_ort_model_bytes_for_initializers", "1"));
  // Packed copies of the weights would sit beside the ones used in place; these models run as fast
  // without them.
  check(a.AddSessionConfigEntry(options, "session.disable_prepacking", "1"));

  if (heapTrimmedWhenIdle()) {
    useHeapTrimmedWhenIdle(a, options, *runtime);
  } else {
    shareOneShrinkingArena(a, env, options, *runtime);
  }
  appendDirectMl(options, loader);
  return runtime;
}

}  // namespace talvox::ort
