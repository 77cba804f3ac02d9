// Prints what the probe library says, one line per export, so two builds of it can be compared on
// the same machine (the Windows DLL under Wine against the Linux library).
#include <cstdio>

#include "cpuprobe.h"

int main() {
  std::printf("has_avx=%d\nhas_avx2=%d\nhas_avx512=%d\n", has_avx() ? 1 : 0, has_avx2() ? 1 : 0,
              has_avx512() ? 1 : 0);
  return 0;
}
