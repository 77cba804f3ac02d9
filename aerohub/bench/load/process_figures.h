#pragma once

#include <optional>
#include <string>

namespace aerohub::load {

struct MemoryFigures {
  long rssKb = 0;  // VmRSS
  long hwmKb = 0;  // VmHWM, the peak resident size so far
};

// From /proc/<pid>/status; nothing when the process is gone or the kernel does not say.
std::optional<MemoryFigures> memoryOf(int pid);

// User plus system CPU time the process has used so far, in seconds.
std::optional<double> cpuSecondsOf(int pid);

// The first three fields of /proc/loadavg.
std::string loadAverage();

// Raises this process's open-file limit to its hard limit; returns the limit now in force.
long raiseOpenFileLimit();

}  // namespace aerohub::load
