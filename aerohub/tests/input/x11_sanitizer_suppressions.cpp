// When the X server goes away in the middle of a call, libX11's connection-loss path releases the
// display lock before it runs the exit handler, and the interrupted call releases it once more on
// its way out. ThreadSanitizer reports that second release; it is libX11's own, and harmless on a
// Display only one thread uses. The sanitizer runtime finds this hook by name, so it stays visible.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
  return "mutex:libX11.so.6\n";
}
