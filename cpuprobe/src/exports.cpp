/*
 * Binds the C entry points to the real CPUID query; each call probes again, with nothing cached.
 */
#include "cpuid_probe.h"
#include "cpuprobe.h"

extern "C" {

CPUPROBE_EXPORT bool has_avx(void) {
  return cpuprobe::probeAvx(cpuprobe::queryProcessor);
}
CPUPROBE_EXPORT bool has_avx2(void) {
  return cpuprobe::probeAvx2(cpuprobe::queryProcessor);
}
CPUPROBE_EXPORT bool has_avx512(void) {
  return cpuprobe::probeAvx512(cpuprobe::queryProcessor);
}
}
