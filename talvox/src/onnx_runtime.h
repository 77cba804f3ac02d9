// The inference runtime reached through its C function table: the table itself, errors that carry
// the runtime's message and code, owning pointers for its objects, and the shared environment with
// the session options every voice model uses.
#ifndef TALVOX_ONNX_RUNTIME_H
#define TALVOX_ONNX_RUNTIME_H

#if defined(_WIN32)
// The runtime's header uses the platform's annotation and calling-convention macros unguarded.
#include <windows.h>
#ifndef _stdcall
#define _stdcall __stdcall
#endif
#endif
#include <onnxruntime_c_api.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "heap_trim.h"

namespace talvox::ort {

// The function-table version asked of the runtime. The headers may be older than the library; the
// table only grows, and everything called here exists in both.
inline constexpr std::uint32_t kApiVersion = 23;

// The table obtained when the library loaded; null when the runtime does not offer kApiVersion.
const OrtApi* apiOrNull() noexcept;
// The table, or a RuntimeError when there is none.
const OrtApi& api();

class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(const std::string& message, OrtErrorCode code) : std::runtime_error(message), code_(code) {}
  [[nodiscard]] OrtErrorCode code() const noexcept { return code_; }

 private:
  OrtErrorCode code_;
};

// Turns a non-null status into a RuntimeError; the status is released either way.
void check(OrtStatus* status);

// Objects exist only when the table does, so releasing never needs the checked lookup.
struct Releaser {
  void operator()(OrtEnv* p) const noexcept { apiOrNull()->ReleaseEnv(p); }
  void operator()(OrtSessionOptions* p) const noexcept { apiOrNull()->ReleaseSessionOptions(p); }
  void operator()(OrtSession* p) const noexcept { apiOrNull()->ReleaseSession(p); }
  void operator()(OrtMemoryInfo* p) const noexcept { apiOrNull()->ReleaseMemoryInfo(p); }
  void operator()(OrtValue* p) const noexcept { apiOrNull()->ReleaseValue(p); }
  void operator()(OrtTensorTypeAndShapeInfo* p) const noexcept {
    apiOrNull()->ReleaseTensorTypeAndShapeInfo(p);
  }
  void operator()(OrtStatus* p) const noexcept { apiOrNull()->ReleaseStatus(p); }
  void operator()(OrtRunOptions* p) const noexcept { apiOrNull()->ReleaseRunOptions(p); }
  void operator()(OrtArenaCfg* p) const noexcept { apiOrNull()->ReleaseArenaCfg(p); }
};

template <class T>
using Ptr = std::unique_ptr<T, Releaser>;

// How the GPU provider module is found. The real one uses the dynamic loader; tests substitute
// their own to reach every branch.
struct ProviderLoader {
  std::function<void*(const char* moduleName)> open;
  std::function<void*(void* module, const char* symbol)> symbol;
};
ProviderLoader systemProviderLoader();

// Module (the platform's name for it) and entry point of the DirectML execution provider.
extern const char* const kDirectMlModule;
inline constexpr const char* kDirectMlAppender = "OrtSessionOptionsAppendExecutionProvider_DML";
using DirectMlAppender = OrtStatus* (*)(OrtSessionOptions*, int deviceId);

// Lets go of the runtime's own code and read-only data pages (those of its module's segments that are
// never written), which a session's creation mostly needs only once: the system maps them again from
// the runtime's file when they are next used. Nothing is done while a debugger is attached, whose
// breakpoints live in copies of those pages.
void releaseCodePages() noexcept;

// The environment and the session options shared by every session. Sessions keep it alive, so it
// is released only after the last of them, whatever order the callers let go in.
struct Runtime {
  Ptr<OrtEnv> runtimeEnvironment;
  Ptr<OrtSessionOptions> sessionOptions;
  // Where the heap is trimmed when idle: the runs allocate from the C heap, which keeps what they
  // free for the next one and gives it back once they pause. Null elsewhere.
  std::unique_ptr<IdleHeapTrim> idleTrim;
  // Elsewhere, for a text's last run: the CPU arena gives back what the text took once it ends.
  Ptr<OrtRunOptions> runOptions;
};

// How long the runs must pause before the heap is given back.
inline constexpr std::chrono::milliseconds kIdleBeforeTrim{1000};

// Creates the environment and the options (one thread, sequential, every graph optimisation; a model
// in the runtime's own format is used in place, weights included) and tries the DirectML provider,
// logging exactly one line about it. Throws RuntimeError.
std::shared_ptr<Runtime> createRuntime(const ProviderLoader& loader);

}  // namespace talvox::ort

#endif  // TALVOX_ONNX_RUNTIME_H
