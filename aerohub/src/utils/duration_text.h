#pragma once

#include <chrono>
#include <string>

namespace aerohub {

// A duration in the compact form of the timing lines: the largest fitting unit of s, ms, µs and
// ns, with as many decimals as it needs ("1.5ms", "12.000301s", "830ns").
std::string durationText(std::chrono::nanoseconds d);

}  // namespace aerohub
