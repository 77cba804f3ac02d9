#pragma once

#include <cstdint>

namespace cpuprobe {

struct CpuidRegisters {
  std::uint32_t eax = 0;
  std::uint32_t ebx = 0;
  std::uint32_t ecx = 0;
  std::uint32_t edx = 0;
};

// The processor's answer for one leaf and sub-leaf; tests put a scripted processor in its place.
using CpuidQuery = CpuidRegisters (*)(std::uint32_t leaf, std::uint32_t subleaf);

CpuidRegisters queryProcessor(std::uint32_t leaf, std::uint32_t subleaf);

bool probeAvx(CpuidQuery query);
bool probeAvx2(CpuidQuery query);
bool probeAvx512(CpuidQuery query);

}  // namespace cpuprobe
