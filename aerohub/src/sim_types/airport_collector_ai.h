#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim_types/airport_collector.h"
#include "sim_types/record_layout.h"

namespace aerohub {

// The airport header of a traffic airport: the full header without its taxi counts.
struct AIFacilityData {
  double latitude = 0.0;
  double longitude = 0.0;
  double altitude = 0.0;
  std::int32_t num_runways = 0;
  std::int32_t num_starts = 0;
  std::string name;
  std::string icao;
  std::optional<std::string> region;
  float magvar = 0.0F;

  bool operator==(const AIFacilityData&) const = default;
};

template <>
struct Layout<AIFacilityData> {
  using R = AIFacilityData;
  static constexpr auto kFields = std::tuple{
      layout::num("latitude", &R::latitude),     layout::num("longitude", &R::longitude),
      layout::num("altitude", &R::altitude),     layout::num("num_runways", &R::num_runways),
      layout::num("num_starts", &R::num_starts), layout::text<64>("name64", &R::name),
      layout::text<8>("icao", &R::icao),         layout::optionalText<8>("region", &R::region),
      layout::num("magvar", &R::magvar),
  };
};

// What AI traffic needs of an airport: no parking, no taxi network.
struct JSONCollectorAI {
  std::optional<AIFacilityData> airport;
  std::vector<RunwayData> runways;
  std::vector<ApproachData> approaches;
  std::vector<SidData> sids;
  std::vector<StarData> stars;
  std::vector<FrequencyData> frequencies;
  std::vector<StartData> starts;

  bool operator==(const JSONCollectorAI&) const = default;
};

// Consumes a full collection, keeping what traffic needs.
JSONCollectorAI reduceCollection(JSONCollector collection);

// The traffic collection JSON form: seven keys, compact.
std::string writeTrafficCollectorJson(const JSONCollectorAI& collection);
// Reads it back: every key required except "airport" and "region"; unknown keys are ignored, so a
// full collection reads as a traffic one.
Result<JSONCollectorAI, std::string> readTrafficCollectorJson(std::string_view text);

}  // namespace aerohub
