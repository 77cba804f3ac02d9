/*
 * Answers the AVX questions by testing feature bits obtained through a CPUID query passed in as a
 * function. Each probe first asks leaf 0 for the highest leaf and answers false if the leaf it
 * needs lies above that. The result describes the processor alone, not what the operating system
 * has enabled.
 */
#include "cpuid_probe.h"

#if defined(_WIN32)
#include <intrin.h>
#else
#include <cpuid.h>
#endif

namespace cpuprobe {
namespace {

constexpr std::uint32_t kAvxBit = 1U << 28;      // leaf 1, ECX
constexpr std::uint32_t kAvx2Bit = 1U << 5;      // leaf 7, EBX
constexpr std::uint32_t kAvx512FBit = 1U << 16;  // leaf 7, EBX
constexpr std::uint32_t kAvx512BwBit = 1U << 30;

std::uint32_t highestLeaf(CpuidQuery query) {
  return query(0, 0).eax;
}

}  // namespace

CpuidRegisters queryProcessor(std::uint32_t leaf, std::uint32_t subleaf) {
  CpuidRegisters r;
  // The raw instruction, not __get_cpuid: the callers decide from leaf 0 whether a leaf exists.
#if defined(_WIN32)
  int regs[4];
  __cpuidex(regs, static_cast<int>(leaf), static_cast<int>(subleaf));
  r.eax = static_cast<std::uint32_t>(regs[0]);
  r.ebx = static_cast<std::uint32_t>(regs[1]);
  r.ecx = static_cast<std::uint32_t>(regs[2]);
  r.edx = static_cast<std::uint32_t>(regs[3]);
#else
  __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
#endif
  return r;
}

bool probeAvx(CpuidQuery query) {
  if (highestLeaf(query) < 1) return false;
  return (query(1, 0).ecx & kAvxBit) != 0;
}

bool probeAvx2(CpuidQuery query) {
  // With a highest leaf of 6 this returns false and leaf 7 is not queried.
  if (highestLeaf(query) < 7) return false;
  return (query(7, 0).ebx & kAvx2Bit) != 0;
}

bool probeAvx512(CpuidQuery query) {
  if (highestLeaf(query) < 7) return false;
  // One query serves both tests, as the two bits share a register.
  const std::uint32_t ebx = query(7, 0).ebx;
  return (ebx & kAvx512FBit) != 0 && (ebx & kAvx512BwBit) != 0;
}

}  // namespace cpuprobe
