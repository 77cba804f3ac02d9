#pragma once

// The collection a facility reply is gathered into, and how the collector thread uses it.
//
//   AirportCollector collector;                       // one per collector thread, kept across replies
//   // facility data message: kind name from facilityKindName(type), payload from byte 40 on
//   collector.intake(kindName, payloadBytes);         // decodes and places (or drops, with a warn line)
//   // facility data end message:
//   JSONCollector done = collector.takeCollection();  // the next reply starts empty, pavement slot 0
//   // the caller (the harvest) assembles and writes it.
//
// `intake` takes a record as raw bytes (decodeFacilityRecord in facility_record.h does the bytes
// alone); `place` takes an already decoded record. The nesting state (which procedure and which
// transition kind records currently belong to, and the current gate) survives takeCollection.
// Records are only placed here; nothing here writes a file, throws or ends the process.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "sim_types/facility_record.h"
#include "sim_types/record_layout.h"
#include "utils/result.h"

namespace aerohub {

struct JSONCollector {
  std::optional<FacilityData> airport;
  std::vector<RunwayData> runways;
  std::vector<ApproachData> approaches;
  std::vector<SidData> sids;
  std::vector<StarData> stars;
  std::vector<GateData> gates;
  std::vector<PathData> taxi_paths;
  std::vector<NameData> taxi_names;
  std::vector<FrequencyData> frequencies;
  std::vector<PointData> taxi_points;
  std::vector<StartData> starts;
  // The runway pavement slot the next pavement record fills.
  std::uint8_t pavment_state = 0;

  bool operator==(const JSONCollector&) const = default;
};

// The lists of the collection in their written order, between "airport" and "pavment_state", each
// with the block of the airport its records arrive from.
struct JSONCollectorLists {
  using C = JSONCollector;
  static constexpr auto kFields = std::tuple{
      layout::children("RUNWAY", "runways", &C::runways),
      layout::children("APPROACH", "approaches", &C::approaches),
      layout::children("DEPARTURE", "sids", &C::sids),
      layout::children("ARRIVAL", "stars", &C::stars),
      layout::fullAirportOnly(layout::children("TAXI_PARKING", "gates", &C::gates)),
      layout::fullAirportOnly(layout::children("TAXI_PATH", "taxi_paths", &C::taxi_paths)),
      layout::fullAirportOnly(layout::children("TAXI_NAME", "taxi_names", &C::taxi_names)),
      layout::children("FREQUENCY", "frequencies", &C::frequencies),
      layout::fullAirportOnly(layout::children("TAXI_POINT", "taxi_points", &C::taxi_points)),
      layout::children("START", "starts", &C::starts),
  };
  // The order the simulator streams them in.
  static constexpr auto kStream =
      std::tuple{&C::runways,     &C::gates,  &C::taxi_names, &C::taxi_paths, &C::frequencies,
                 &C::taxi_points, &C::starts, &C::approaches, &C::stars,      &C::sids};
};

enum class ProcedureKind { Approach, Departure, Arrival };
enum class TransitionKind { None, Runway, Enroute };

struct NestingState {
  ProcedureKind procedureKind = ProcedureKind::Approach;
  TransitionKind transitionKind = TransitionKind::None;
  std::size_t currentGateIndex = 0;
};

class AirportCollector {
 public:
  // One facility data message. An unknown kind or a payload too short for its kind is dropped
  // with a warn line.
  void intake(std::string_view kindName, std::span<const std::byte> bytes);
  // Places a decoded record under its parent by arrival order. A child whose parent does not exist
  // is dropped with a warn line.
  void place(FacilityRecord record);

  [[nodiscard]] const JSONCollector& collection() const { return collection_; }
  [[nodiscard]] const NestingState& nesting() const { return nesting_; }
  // Hands over the finished collection and starts an empty one.
  JSONCollector takeCollection();

 private:
  void placeRecord(FacilityData&& r);
  void placeRecord(RunwayData&& r);
  void placeRecord(PavementData&& r);
  void placeRecord(StartData&& r);
  void placeRecord(FrequencyData&& r);
  void placeRecord(GateData&& r);
  void placeRecord(GateAirlineData&& r);
  void placeRecord(PathData&& r);
  void placeRecord(NameData&& r);
  void placeRecord(PointData&& r);
  void placeRecord(ApproachData&& r);
  void placeRecord(ApproachTransitionData&& r);
  void placeRecord(ApproachLegData&& r);
  void placeRecord(FinalApproachLegData&& r);
  void placeRecord(MissedApproachLegData&& r);
  void placeRecord(SidData&& r);
  void placeRecord(StarData&& r);
  void placeRecord(RunwayTransitionData&& r);
  void placeRecord(EnrouteTransitionData&& r);

  // The departure or arrival records currently belong to, or none.
  ProcedureData* currentProcedure();

  JSONCollector collection_;
  NestingState nesting_;
};

// The collector JSON form: twelve keys, compact.
std::string writeCollectorJson(const JSONCollector& collection);
// Reads the collector JSON form back: every key required except "airport", "region" and
// "pavment_state" (never read); unknown keys are ignored.
Result<JSONCollector, std::string> readCollectorJson(std::string_view text);

}  // namespace aerohub
