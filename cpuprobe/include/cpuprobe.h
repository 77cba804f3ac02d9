// cpuprobe: does this processor implement AVX, AVX2 and AVX-512?
//
//   if (has_avx2()) { /* pick the AVX2 kernels */ }
//
// Threading: every function may be called from any thread at any time; nothing is cached, each
// call asks the processor again. Ownership: there is nothing to own or release.
#ifndef CPUPROBE_H
#define CPUPROBE_H

#include <stdbool.h>

#if defined(_WIN32)
#if defined(CPUPROBE_BUILDING_LIBRARY)
#define CPUPROBE_EXPORT __declspec(dllexport)
#else
#define CPUPROBE_EXPORT __declspec(dllimport)
#endif
#else
#define CPUPROBE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// true when the processor implements AVX (leaf 1, ECX bit 28); false otherwise.
CPUPROBE_EXPORT bool has_avx(void);
// true when the processor implements AVX2 (leaf 7, EBX bit 5); false otherwise.
CPUPROBE_EXPORT bool has_avx2(void);
// true only when both AVX512F and AVX512BW are implemented; false otherwise.
CPUPROBE_EXPORT bool has_avx512(void);

#ifdef __cplusplus
}
#endif

#endif  // CPUPROBE_H
