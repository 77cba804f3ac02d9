/*
 * Defines one set of leg fields and three record kinds that share it. The kinds add only their
 * names, so the type of a decoded leg, not its contents, tells which part of a procedure it
 * belongs to. A change to the shared fields or their table alters the bytes and the JSON of all
 * three kinds.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sim_types/record_layout.h"

namespace aerohub {

// The fields every procedure leg carries; altitudes in metres.
struct LegData {
  // Inherited by the three leg kinds. The fields up to speed_limit take 40 bytes, the two doubles
  // 16 and the six last numbers 24, which makes 80.
  static constexpr std::size_t kSize = 80;

  std::int32_t leg_type = 0;
  std::string fix_icao;
  std::string fix_region;
  std::int32_t fix_type = 0;
  std::int32_t approach_alt_desc = 0;
  float altitude1 = 0.0F;
  float altitude2 = 0.0F;
  float speed_limit = 0.0F;
  double fix_latitude = 0.0;
  double fix_longitude = 0.0;
  float course = 0.0F;
  float theta = 0.0F;
  // This and the next three flags stay 32-bit integers, so JSON carries the number received and
  // not true or false.
  std::int32_t is_iaf = 0;
  std::int32_t is_if = 0;
  std::int32_t is_faf = 0;
  std::int32_t is_map = 0;

  // The leg kinds inherit this comparison, which looks at the fields only; the kind plays no part
  // in it.
  bool operator==(const LegData&) const = default;
};

template <>
struct Layout<LegData> {
  using R = LegData;
  // The doubles start at byte 40 with no padding before them, as the fields are read one after
  // another and not copied over the struct.
  static constexpr auto kFields = std::tuple{
      layout::num("TYPE", "leg_type", &R::leg_type),
      layout::text<8>("FIX_ICAO", "fix_icao", &R::fix_icao),
      layout::text<8>("FIX_REGION", "fix_region", &R::fix_region),
      layout::num("FIX_TYPE", "fix_type", &R::fix_type),
      layout::num("APPROACH_ALT_DESC", "approach_alt_desc", &R::approach_alt_desc),
      layout::num("ALTITUDE1", "altitude1", &R::altitude1),
      layout::num("ALTITUDE2", "altitude2", &R::altitude2),
      layout::num("SPEED_LIMIT", "speed_limit", &R::speed_limit),
      layout::num("FIX_LATITUDE", "fix_latitude", &R::fix_latitude),
      layout::num("FIX_LONGITUDE", "fix_longitude", &R::fix_longitude),
      layout::num("COURSE", "course", &R::course),
      layout::num("THETA", "theta", &R::theta),
      layout::num("IS_IAF", "is_iaf", &R::is_iaf),
      layout::num("IS_IF", "is_if", &R::is_if),
      layout::num("IS_FAF", "is_faf", &R::is_faf),
      layout::num("IS_MAP", "is_map", &R::is_map),
  };
};

// A leg of an approach transition or of a departure's or arrival's route.
struct ApproachLegData : LegData {
  static constexpr std::string_view kKindName = "ApproachLegData";
  static constexpr std::string_view kQualifiedName = "aerohub::sim_types::leg_data::ApproachLegData";
};
struct FinalApproachLegData : LegData {
  static constexpr std::string_view kKindName = "FinalApproachLegData";
  static constexpr std::string_view kQualifiedName = "aerohub::sim_types::leg_data::FinalApproachLegData";
};
struct MissedApproachLegData : LegData {
  static constexpr std::string_view kKindName = "MissedApproachLegData";
  static constexpr std::string_view kQualifiedName = "aerohub::sim_types::leg_data::MissedApproachLegData";
};

// A specialization for the base does not apply to derived types, so each kind needs its own. The
// inherited member pointers work on the derived records.
template <>
struct Layout<ApproachLegData> : Layout<LegData> {};
template <>
struct Layout<FinalApproachLegData> : Layout<LegData> {};
template <>
struct Layout<MissedApproachLegData> : Layout<LegData> {};

// The leg type whose legs are kept without a fix (heading to a manual termination).
inline constexpr std::int32_t kLegTypeVM = 22;

}  // namespace aerohub
