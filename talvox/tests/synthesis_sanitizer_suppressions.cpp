// What the sanitizers report from inside the inference runtime, which is built without them, is the
// runtime's own: it keeps 14 bytes from its first environment for good (seen with a bare
// CreateEnv/ReleaseEnv program), and the thread its environment starts hands memory over in ways
// ThreadSanitizer cannot see. The sanitizer runtimes find these hooks by name, so they stay visible.
#define TALVOX_SANITIZER_HOOK extern "C" __attribute__((visibility("default"))) const char*

// A program that loads the speech library by path and unloads it again would unload the runtime
// too, and its leak would then be reported from "<unknown module>", which no suppression names. A
// reference to one of its functions keeps it loaded until the process ends.
extern "C" const struct OrtApiBase* OrtGetApiBase() noexcept;
[[maybe_unused]] __attribute__((used)) static const void* const keepInferenceRuntimeLoaded =
    reinterpret_cast<const void*>(&OrtGetApiBase);

TALVOX_SANITIZER_HOOK __lsan_default_suppressions() {
  return "leak:libonnxruntime.so.1\n";
}

TALVOX_SANITIZER_HOOK __tsan_default_suppressions() {
  return "race:libonnxruntime.so.1\n";
}
