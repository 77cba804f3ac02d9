// The inference runtime keeps 14 bytes from its first environment for good (seen with a bare
// CreateEnv/ReleaseEnv program); that is the runtime's, not ours. The sanitizer runtime finds this
// hook by name, so it must stay visible.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libonnxruntime.so.1\n";
}
