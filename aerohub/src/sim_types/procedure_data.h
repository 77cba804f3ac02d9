/*
 * Describes departures and arrivals as a tree: a procedure holds common legs and two sorts of
 * transitions, and each transition holds its own legs. The bytes of a record cover only its name
 * or runway and its counts; children arrive as separate records, so the lists are empty after
 * decoding. Two orders apply to a procedure's children, the member order for JSON and kStream for
 * the definition.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim_types/leg_data.h"
#include "sim_types/record_layout.h"

namespace aerohub {

// The legs that link a procedure to one runway, which is identified by number and designator
// instead of a name.
struct RunwayTransitionData {
  static constexpr std::string_view kKindName = "RunwayTransitionData";
  static constexpr std::string_view kQualifiedName =
      "aerohub::sim_types::procedure_data::RunwayTransitionData";
  static constexpr std::size_t kSize = 12;

  std::int32_t runway_number = 0;
  std::int32_t runway_designator = 0;
  // The count received with the record; it is not updated when legs changes.
  std::uint32_t n_approach_legs = 0;
  std::vector<ApproachLegData> legs;

  bool operator==(const RunwayTransitionData&) const = default;
};

template <>
struct Layout<RunwayTransitionData> {
  using R = RunwayTransitionData;
  static constexpr auto kFields = std::tuple{
      layout::num("RUNWAY_NUMBER", "runway_number", &R::runway_number),
      layout::num("RUNWAY_DESIGNATOR", "runway_designator", &R::runway_designator),
      layout::num("N_APPROACH_LEGS", "n_approach_legs", &R::n_approach_legs),
      layout::children("APPROACH_LEG", "legs", &R::legs),
  };
};

// Takes 12 bytes like RunwayTransitionData, here as an 8-byte name and a 4-byte count, so the
// length cannot tell the two apart and only the kind name does.
struct EnrouteTransitionData {
  static constexpr std::string_view kKindName = "EnrouteTransitionData";
  static constexpr std::string_view kQualifiedName =
      "aerohub::sim_types::procedure_data::EnrouteTransitionData";
  static constexpr std::size_t kSize = 12;

  std::string name;
  std::uint32_t n_approach_legs = 0;
  std::vector<ApproachLegData> legs;

  bool operator==(const EnrouteTransitionData&) const = default;
};

template <>
struct Layout<EnrouteTransitionData> {
  using R = EnrouteTransitionData;
  static constexpr auto kFields = std::tuple{
      layout::text<8>("NAME", "name", &R::name),
      layout::num("N_APPROACH_LEGS", "n_approach_legs", &R::n_approach_legs),
      layout::children("APPROACH_LEG", "legs", &R::legs),
  };
};

// A departure or arrival procedure: common legs, then enroute and runway transitions.
struct ProcedureData {
  // An 8-byte name and three 4-byte counts; the three child lists add no bytes.
  static constexpr std::size_t kSize = 20;

  std::string name;
  std::int32_t number_enroute_transitions = 0;
  std::int32_t number_runway_transitions = 0;
  std::int32_t number_approach_legs = 0;
  // The declaration order of these lists sets their order in JSON, where the common legs come
  // last. Moving a member changes the output but not the decoding.
  std::vector<EnrouteTransitionData> enroute_transitions;
  std::vector<RunwayTransitionData> runway_transitions;
  std::vector<ApproachLegData> approach_legs;

  bool operator==(const ProcedureData&) const = default;
};

template <>
struct Layout<ProcedureData> {
  using R = ProcedureData;
  // A child list added here must also be named once in kStream, or the check in appendBlock stops
  // the build.
  static constexpr auto kFields = std::tuple{
      layout::text<8>("NAME", "name", &R::name),
      layout::num("N_ENROUTE_TRANSITIONS", "number_enroute_transitions", &R::number_enroute_transitions),
      layout::num("N_RUNWAY_TRANSITIONS", "number_runway_transitions", &R::number_runway_transitions),
      layout::num("N_APPROACH_LEGS", "number_approach_legs", &R::number_approach_legs),
      layout::children("ENROUTE_TRANSITION", "enroute_transitions", &R::enroute_transitions),
      layout::children("RUNWAY_TRANSITION", "runway_transitions", &R::runway_transitions),
      layout::children("APPROACH_LEG", "approach_legs", &R::approach_legs),
  };
  // The common legs arrive before the transitions.
  static constexpr auto kStream =
      std::tuple{&R::approach_legs, &R::enroute_transitions, &R::runway_transitions};
};

// Departures and arrivals share fields and size; separate types keep them apart in FacilityRecord
// and give each its own kind name.
struct SidData : ProcedureData {
  static constexpr std::string_view kKindName = "SidData";
  static constexpr std::string_view kQualifiedName = "aerohub::sim_types::procedure_data::SidData";
};
struct StarData : ProcedureData {
  static constexpr std::string_view kKindName = "StarData";
  static constexpr std::string_view kQualifiedName = "aerohub::sim_types::procedure_data::StarData";
};

// Inherits kStream along with kFields, so a departure's definition also opens APPROACH_LEG first,
// then ENROUTE_TRANSITION and RUNWAY_TRANSITION.
template <>
struct Layout<SidData> : Layout<ProcedureData> {};
template <>
struct Layout<StarData> : Layout<ProcedureData> {};

}  // namespace aerohub
