/*
 * Describes an instrument approach and its transitions as plain data, each with a Layout table
 * that ties a simulator field name and a written key to a member. An approach owns its
 * transitions, final legs and missed legs, and a transition owns its own legs. These lists are
 * filled from separate records, so a record's fixed size covers only its scalar fields.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim_types/leg_data.h"
#include "sim_types/record_layout.h"

namespace aerohub {

struct ApproachTransitionData {
  static constexpr std::string_view kKindName = "ApproachTransitionData";
  static constexpr std::string_view kQualifiedName =
      "aerohub::sim_types::approach_data::ApproachTransitionData";
  // 8 bytes of name plus two 4-byte numbers make 16; the legs are not counted.
  static constexpr std::size_t kSize = 16;

  std::string name;
  std::int32_t approach_type = 0;
  // The count as the record states it. It is stored apart from `legs`, and nothing in this struct
  // keeps the two equal.
  std::uint32_t n_approach_legs = 0;
  std::vector<ApproachLegData> legs;

  // Compares the legs as well, in order, so two transitions with the same header but different
  // legs are unequal.
  bool operator==(const ApproachTransitionData&) const = default;
};

template <>
struct Layout<ApproachTransitionData> {
  using R = ApproachTransitionData;
  // The name takes a fixed 8 bytes in the record though the member is a std::string. A new text or
  // number entry changes the record's byte count, so kSize has to change with it.
  static constexpr auto kFields = std::tuple{
      layout::text<8>("NAME", "name", &R::name),
      layout::num("TYPE", "approach_type", &R::approach_type),
      layout::num("N_APPROACH_LEGS", "n_approach_legs", &R::n_approach_legs),
      layout::children("APPROACH_LEG", "legs", &R::legs),
  };
};

// An instrument approach; its transitions, final legs and missed legs follow it as records.
struct ApproachData {
  static constexpr std::string_view kKindName = "ApproachData";
  static constexpr std::string_view kQualifiedName = "aerohub::sim_types::approach_data::ApproachData";
  // Seven 4-byte numbers, 7 * 4 = 28; the three lists add nothing.
  static constexpr std::size_t kSize = 28;

  std::int32_t approach_type = 0;
  std::uint32_t approach_suffix = 0;
  std::int32_t runway_number = 0;
  std::int32_t runway_designator = 0;
  // As received, the three counts stand beside the lists and can differ from their sizes, for
  // instance before the child records have arrived.
  std::int32_t number_transitions = 0;
  std::int32_t number_final_legs = 0;
  std::int32_t number_missed_legs = 0;
  std::vector<ApproachTransitionData> approach_transitions;
  std::vector<FinalApproachLegData> final_legs;
  std::vector<MissedApproachLegData> missed_legs;

  bool operator==(const ApproachData&) const = default;
};

template <>
struct Layout<ApproachData> {
  using R = ApproachData;
  static constexpr auto kFields = std::tuple{
      layout::num("TYPE", "approach_type", &R::approach_type),
      layout::num("SUFFIX", "approach_suffix", &R::approach_suffix),
      layout::num("RUNWAY_NUMBER", "runway_number", &R::runway_number),
      layout::num("RUNWAY_DESIGNATOR", "runway_designator", &R::runway_designator),
      layout::num("N_TRANSITIONS", "number_transitions", &R::number_transitions),
      layout::num("N_FINAL_APPROACH_LEGS", "number_final_legs", &R::number_final_legs),
      layout::num("N_MISSED_APPROACH_LEGS", "number_missed_legs", &R::number_missed_legs),
      layout::children("APPROACH_TRANSITION", "approach_transitions", &R::approach_transitions),
      layout::children("FINAL_APPROACH_LEG", "final_legs", &R::final_legs),
      layout::children("MISSED_APPROACH_LEG", "missed_legs", &R::missed_legs),
  };
};

}  // namespace aerohub
