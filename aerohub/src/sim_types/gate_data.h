/*
 * Describes a parking spot and the airline codes attached to it. The spot's own bytes hold only
 * its numbers; each airline code arrives as a separate record and is held in the spot's list. In
 * JSON the codes are nested inside the spot.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim_types/record_layout.h"

namespace aerohub {

// An airline code allowed at a parking spot; follows its parking record.
struct GateAirlineData {
  static constexpr std::string_view kKindName = "GateAirlineData";
  static constexpr std::string_view kQualifiedName = "aerohub::sim_types::gate_data::GateAirlineData";
  static constexpr std::size_t kSize = 8;

  std::string name;

  bool operator==(const GateAirlineData&) const = default;
};

template <>
struct Layout<GateAirlineData> {
  // The text takes up the whole record, so its width of 8 must stay equal to kSize.
  static constexpr auto kFields = std::tuple{layout::text<8>("NAME", "name", &GateAirlineData::name)};
};

// A parking spot; name and suffix are the simulator's parking name codes.
struct GateData {
  static constexpr std::string_view kKindName = "GateData";
  static constexpr std::string_view kQualifiedName = "aerohub::sim_types::gate_data::GateData";
  // Ten 4-byte numbers; the airline list adds nothing because a children entry has width 0.
  static constexpr std::size_t kSize = 40;

  std::uint32_t gate_type = 0;
  std::uint32_t name = 0;
  std::uint32_t suffix = 0;
  std::uint32_t number = 0;
  std::int32_t orientation = 0;
  float heading = 0.0F;
  float radius = 0.0F;
  float bias_x = 0.0F;
  float bias_z = 0.0F;
  // The count as sent in the record. Decoding does not compare it with the size of airlines.
  std::int32_t number_airlines = 0;
  // Empty after decodeAs, since the children entry reads no bytes.
  std::vector<GateAirlineData> airlines;

  bool operator==(const GateData&) const = default;
};

template <>
struct Layout<GateData> {
  using R = GateData;
  // Entries follow the byte order. Exchanging two of them keeps the sum at 40, so the width check
  // would pass while both values are misread.
  static constexpr auto kFields = std::tuple{
      layout::num("TYPE", "gate_type", &R::gate_type),
      layout::num("NAME", "name", &R::name),
      layout::num("SUFFIX", "suffix", &R::suffix),
      layout::num("NUMBER", "number", &R::number),
      layout::num("ORIENTATION", "orientation", &R::orientation),
      layout::num("HEADING", "heading", &R::heading),
      layout::num("RADIUS", "radius", &R::radius),
      layout::num("BIAS_X", "bias_x", &R::bias_x),
      layout::num("BIAS_Z", "bias_z", &R::bias_z),
      layout::num("N_AIRLINES", "number_airlines", &R::number_airlines),
      layout::children("AIRLINE", "airlines", &R::airlines),
  };
};

}  // namespace aerohub
