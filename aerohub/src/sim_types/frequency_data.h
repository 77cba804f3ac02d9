/*
 * Describes a radio frequency record and the table that decodes it and maps it to JSON.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sim_types/record_layout.h"

namespace aerohub {

// A radio frequency of the airport; frequency in Hz.
struct FrequencyData {
  static constexpr std::string_view kKindName = "FrequencyData";
  static constexpr std::string_view kQualifiedName = "aerohub::sim_types::frequency_data::FrequencyData";
  // Two 4-byte numbers and a 64-byte text: 4 + 4 + 64.
  static constexpr std::size_t kSize = 72;

  std::uint32_t frequency_type = 0;
  // Whole hertz, so 118.7 MHz is held as 118700000, well inside the 32-bit range.
  std::int32_t frequency = 0;
  std::string name;

  bool operator==(const FrequencyData&) const = default;
};

template <>
struct Layout<FrequencyData> {
  using R = FrequencyData;
  static constexpr auto kFields = std::tuple{
      layout::num("TYPE", "frequency_type", &R::frequency_type),
      layout::num("FREQUENCY", "frequency", &R::frequency),
      layout::text<64>("NAME", "name", &R::name),
  };
};

}  // namespace aerohub
