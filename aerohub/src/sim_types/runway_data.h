#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sim_types/record_layout.h"

namespace aerohub {

// One of a runway's six pavement areas (blast pads, thresholds, overruns); lengths in metres.
struct PavementData {
  static constexpr std::string_view kKindName = "PavementData";
  static constexpr std::string_view kQualifiedName = "aerohub::sim_types::runway_data::PavementData";
  // Two 4-byte floats and one 4-byte integer: 4 + 4 + 4 = 12.
  static constexpr std::size_t kSize = 12;

  float length = 0.0F;
  float width = 0.0F;
  std::int32_t enable = 0;

  // Compares the floats exactly, so a NaN length or width makes a record unequal even to itself.
  bool operator==(const PavementData&) const = default;
};

template <>
struct Layout<PavementData> {
  using R = PavementData;
  static constexpr auto kFields = std::tuple{
      layout::num("LENGTH", "length", &R::length),
      layout::num("WIDTH", "width", &R::width),
      layout::num("ENABLE", "enable", &R::enable),
  };
};

// A runway as one record for both ends; the pavement slots are filled by the records that follow
// it, in slot order.
struct RunwayData {
  static constexpr std::string_view kKindName = "RunwayData";
  static constexpr std::string_view kQualifiedName = "aerohub::sim_types::runway_data::RunwayData";
  // Counts the runway's own fields only: three doubles (24), four floats (16), five integers (20)
  // and the 8-byte identifier text make 68. The six pavement members are left out because they
  // arrive as separate 12-byte records.
  static constexpr std::size_t kSize = 68;
  // Valid slots run from 0 to 5; pavementSlot has to tell apart as many slots as this says.
  static constexpr int kPavementSlots = 6;

  double latitude = 0.0;
  double longitude = 0.0;
  double altitude = 0.0;
  float heading = 0.0F;
  float length = 0.0F;
  float width = 0.0F;
  float pattern_altitude = 0.0F;
  std::int32_t surface = 0;
  std::int32_t primary_number = 0;
  std::int32_t primary_designator = 0;
  std::int32_t secondary_number = 0;
  std::int32_t secondary_designator = 0;
  std::string primary_ils_icao;
  PavementData primary_blastpad;
  PavementData secondary_blastpad;
  PavementData primary_threshold;
  PavementData secondary_threshold;
  PavementData primary_overrun;
  PavementData secondary_overrun;

  // Slot 0 primary blast pad, 1 secondary blast pad, 2 primary threshold, 3 secondary threshold,
  // 4 primary overrun, 5 secondary overrun.
  PavementData& pavementSlot(int slot);

  bool operator==(const RunwayData&) const = default;
};

template <>
struct Layout<RunwayData> {
  using R = RunwayData;
  static constexpr auto kFields = std::tuple{
      layout::num("LATITUDE", "latitude", &R::latitude),
      layout::num("LONGITUDE", "longitude", &R::longitude),
      layout::num("ALTITUDE", "altitude", &R::altitude),
      layout::num("HEADING", "heading", &R::heading),
      layout::num("LENGTH", "length", &R::length),
      layout::num("WIDTH", "width", &R::width),
      layout::num("PATTERN_ALTITUDE", "pattern_altitude", &R::pattern_altitude),
      layout::num("SURFACE", "surface", &R::surface),
      layout::num("PRIMARY_NUMBER", "primary_number", &R::primary_number),
      layout::num("PRIMARY_DESIGNATOR", "primary_designator", &R::primary_designator),
      layout::num("SECONDARY_NUMBER", "secondary_number", &R::secondary_number),
      layout::num("SECONDARY_DESIGNATOR", "secondary_designator", &R::secondary_designator),
      layout::text<8>("PRIMARY_ILS_ICAO", "primary_ils_icao", &R::primary_ils_icao),
      layout::fullAirportOnly(layout::triple("PRIMARY_BLASTPAD", "primary_blastpad_length",
                                             "primary_blastpad_width", "primary_blastpad_enable",
                                             &R::primary_blastpad)),
      layout::fullAirportOnly(layout::triple("SECONDARY_BLASTPAD", "secondary_blastpad_length",
                                             "secondary_blastpad_width", "secondary_blastpad_enable",
                                             &R::secondary_blastpad)),
      layout::fullAirportOnly(layout::triple("PRIMARY_THRESHOLD", "primary_threshold_length",
                                             "primary_threshold_width", "primary_threshold_enable",
                                             &R::primary_threshold)),
      layout::fullAirportOnly(layout::triple("SECONDARY_THRESHOLD", "secondary_threshold_length",
                                             "secondary_threshold_width", "secondary_threshold_enable",
                                             &R::secondary_threshold)),
      layout::fullAirportOnly(layout::triple("PRIMARY_OVERRUN", "primary_overrun_length",
                                             "primary_overrun_width", "primary_overrun_enable",
                                             &R::primary_overrun)),
      layout::fullAirportOnly(layout::triple("SECONDARY_OVERRUN", "secondary_overrun_length",
                                             "secondary_overrun_width", "secondary_overrun_enable",
                                             &R::secondary_overrun)),
  };
};

}  // namespace aerohub
