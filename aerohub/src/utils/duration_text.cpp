/*
 * Formats a duration with integer arithmetic only, taking the first unit that fits and trimming
 * the decimals.
 */
#include "utils/duration_text.h"

#include <array>
#include <cstdint>

namespace aerohub {

std::string durationText(std::chrono::nanoseconds d) {
  struct Unit {
    std::int64_t ns;
    const char* suffix;
    int digits;
  };
  static constexpr std::array<Unit, 3> kUnits = {{{1000000000, "s", 9}, {1000000, "ms", 6}, {1000, "µs", 3}}};
  std::int64_t ns = d.count();
  std::string sign;
  if (ns < 0) {
    sign = "-";
    ns = -ns;
  }
  for (const Unit& u : kUnits) {
    if (ns < u.ns) continue;
    std::string out = sign + std::to_string(ns / u.ns);
    std::string fraction = std::to_string(ns % u.ns);
    // Restores the leading zeros that to_string drops: 12000301000 ns leaves 301000, padded to
    // "000301000" and then trimmed, which gives "12.000301s".
    fraction.insert(0, static_cast<std::size_t>(u.digits) - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) out += "." + fraction;
    return out + u.suffix;
  }
  return sign + std::to_string(ns) + "ns";
}

}  // namespace aerohub
