/*
 * Rebuilds an airport's nested structure from a flat stream of facility records. Each record is
 * decoded by its kind name and placed by type: top-level kinds go into lists of the collection,
 * and child kinds attach to the latest parent. The nesting state remembers the current gate,
 * procedure kind and transition kind, because a leg does not say where it belongs; records must
 * therefore arrive parent first. The finished collection is moved out for the next airport, and
 * can also be written to and read from JSON.
 */
#include "sim_types/airport_collector.h"

#include <utility>

#include "config/logger.h"
#include "sim_types/collection_json.h"

namespace aerohub {
namespace {

constexpr const char* kLogModule = "aerohub::sim_types::airport_collector";

void dropOrphan(std::string_view kind, std::string_view parent) {
  AH_WARN("Received a {} record with no {} to hold it; dropped", kind, parent);
}

}  // namespace

// An unknown kind or bytes that do not decode cost only that one record: a warning is logged and
// the collection stays as it was.
void AirportCollector::intake(std::string_view kindName, std::span<const std::byte> bytes) {
  if (!isFacilityKindName(kindName)) {
    AH_WARN("Unable to determine the facility.type_name: {}", kindName);
    return;
  }
  auto record = decodeFacilityRecord(kindName, bytes);
  if (!record) {
    AH_WARN("Dropped a facility record: {}", record.error());
    return;
  }
  place(std::move(record).value());
}

void AirportCollector::place(FacilityRecord record) {
  // The visit picks the overload by the record's type, so a new kind in the variant does not
  // compile until it has a placeRecord of its own.
  std::visit([this](auto&& r) { placeRecord(std::forward<decltype(r)>(r)); }, std::move(record));
}

JSONCollector AirportCollector::takeCollection() {
  // Leaves an empty collection behind but does not touch the nesting state, which still describes
  // the last records placed.
  return std::exchange(collection_, JSONCollector{});
}

// The pointer goes into a vector and is valid only until the next departure or arrival is added.
// Approaches give null because they are kept in a different structure and handled by the callers.
ProcedureData* AirportCollector::currentProcedure() {
  switch (nesting_.procedureKind) {
    case ProcedureKind::Departure:
      return collection_.sids.empty() ? nullptr : &collection_.sids.back();
    case ProcedureKind::Arrival:
      return collection_.stars.empty() ? nullptr : &collection_.stars.back();
    case ProcedureKind::Approach:
      break;
  }
  return nullptr;
}

void AirportCollector::placeRecord(FacilityData&& r) {
  // There is one airport per collection, so a later airport record replaces the earlier one.
  collection_.airport = std::move(r);
}

void AirportCollector::placeRecord(RunwayData&& r) {
  collection_.runways.push_back(std::move(r));
}

void AirportCollector::placeRecord(PavementData&& r) {
  if (collection_.runways.empty()) {
    AH_WARN("Recieved a Pavement structure but no runway has been pushed");
    return;
  }
  // Pavement records do not name their slot; it follows from their order of arrival. The counter
  // wraps to 0 after the last slot and is not reset by a new runway, so slots line up only while
  // each runway brings exactly kPavementSlots records.
  collection_.runways.back().pavementSlot(collection_.pavment_state) = r;
  collection_.pavment_state =
      static_cast<std::uint8_t>((collection_.pavment_state + 1) % RunwayData::kPavementSlots);
}

void AirportCollector::placeRecord(StartData&& r) {
  collection_.starts.push_back(r);
}

void AirportCollector::placeRecord(FrequencyData&& r) {
  collection_.frequencies.push_back(std::move(r));
}

void AirportCollector::placeRecord(GateData&& r) {
  // Airlines arrive as records of their own after the gate, so the list starts empty.
  r.airlines.clear();
  collection_.gates.push_back(std::move(r));
  nesting_.currentGateIndex = collection_.gates.size() - 1;
}

void AirportCollector::placeRecord(GateAirlineData&& r) {
  // The gate index outlives a reply, so it can point past the gates of a fresh collection.
  if (nesting_.currentGateIndex >= collection_.gates.size()) return dropOrphan("GateAirlineData", "gate");
  collection_.gates[nesting_.currentGateIndex].airlines.push_back(std::move(r));
}

void AirportCollector::placeRecord(PathData&& r) {
  collection_.taxi_paths.push_back(r);
}

void AirportCollector::placeRecord(NameData&& r) {
  collection_.taxi_names.push_back(std::move(r));
}

void AirportCollector::placeRecord(PointData&& r) {
  collection_.taxi_points.push_back(r);
}

void AirportCollector::placeRecord(ApproachData&& r) {
  r.approach_transitions.clear();
  r.final_legs.clear();
  r.missed_legs.clear();
  collection_.approaches.push_back(std::move(r));
  // From here on, leg records belong to this approach until a departure or arrival begins.
  nesting_.procedureKind = ProcedureKind::Approach;
}

void AirportCollector::placeRecord(ApproachTransitionData&& r) {
  // Lets the legs that follow join this transition; a Runway or Enroute value left from earlier
  // records would make them be skipped.
  nesting_.transitionKind = TransitionKind::None;
  if (collection_.approaches.empty()) return dropOrphan("ApproachTransitionData", "approach");
  r.legs.clear();
  collection_.approaches.back().approach_transitions.push_back(std::move(r));
}

void AirportCollector::placeRecord(FinalApproachLegData&& r) {
  // Outside an approach these legs are skipped without a warning; only a missing approach is
  // reported as an orphan.
  if (nesting_.procedureKind != ProcedureKind::Approach) return;
  if (collection_.approaches.empty()) return dropOrphan("FinalApproachLegData", "approach");
  collection_.approaches.back().final_legs.push_back(std::move(r));
}

void AirportCollector::placeRecord(MissedApproachLegData&& r) {
  if (nesting_.procedureKind != ProcedureKind::Approach) return;
  if (collection_.approaches.empty()) return dropOrphan("MissedApproachLegData", "approach");
  collection_.approaches.back().missed_legs.push_back(std::move(r));
}

void AirportCollector::placeRecord(SidData&& r) {
  r.enroute_transitions.clear();
  r.runway_transitions.clear();
  r.approach_legs.clear();
  collection_.sids.push_back(std::move(r));
  nesting_.procedureKind = ProcedureKind::Departure;
  // Legs that come before any transition belong to the departure itself, so the previous
  // procedure's transition must be forgotten.
  nesting_.transitionKind = TransitionKind::None;
}

void AirportCollector::placeRecord(StarData&& r) {
  r.enroute_transitions.clear();
  r.runway_transitions.clear();
  r.approach_legs.clear();
  collection_.stars.push_back(std::move(r));
  nesting_.procedureKind = ProcedureKind::Arrival;
  nesting_.transitionKind = TransitionKind::None;
}

void AirportCollector::placeRecord(RunwayTransitionData&& r) {
  // Set before the approach check on purpose: under an approach the transition itself is not
  // stored, and this value makes its legs be skipped too instead of joining the last approach
  // transition.
  nesting_.transitionKind = TransitionKind::Runway;
  if (nesting_.procedureKind == ProcedureKind::Approach) return;
  ProcedureData* procedure = currentProcedure();
  if (procedure == nullptr) return dropOrphan("RunwayTransitionData", "departure or arrival");
  r.legs.clear();
  procedure->runway_transitions.push_back(std::move(r));
}

void AirportCollector::placeRecord(EnrouteTransitionData&& r) {
  nesting_.transitionKind = TransitionKind::Enroute;
  if (nesting_.procedureKind == ProcedureKind::Approach) return;
  ProcedureData* procedure = currentProcedure();
  if (procedure == nullptr) return dropOrphan("EnrouteTransitionData", "departure or arrival");
  r.legs.clear();
  procedure->enroute_transitions.push_back(std::move(r));
}

void AirportCollector::placeRecord(ApproachLegData&& r) {
  // A leg without a fix is dropped silently unless its type is kLegTypeVM, whatever procedure it
  // belongs to.
  if (r.fix_icao.empty() && r.leg_type != kLegTypeVM) return;
  if (nesting_.procedureKind == ProcedureKind::Approach) {
    // The leg belongs to a runway or enroute transition, which approaches do not store.
    if (nesting_.transitionKind != TransitionKind::None) return;
    if (collection_.approaches.empty() || collection_.approaches.back().approach_transitions.empty()) {
      return dropOrphan("ApproachLegData", "approach transition");
    }
    collection_.approaches.back().approach_transitions.back().legs.push_back(std::move(r));
    return;
  }
  ProcedureData* procedure = currentProcedure();
  if (procedure == nullptr) return dropOrphan("ApproachLegData", "departure or arrival");
  // For example, a departure, a runway transition and two legs put both legs in that transition;
  // with no transition record between, they go to the departure's own list.
  switch (nesting_.transitionKind) {
    case TransitionKind::None:
      procedure->approach_legs.push_back(std::move(r));
      break;
    case TransitionKind::Runway:
      if (procedure->runway_transitions.empty()) return dropOrphan("ApproachLegData", "runway transition");
      procedure->runway_transitions.back().legs.push_back(std::move(r));
      break;
    case TransitionKind::Enroute:
      if (procedure->enroute_transitions.empty()) return dropOrphan("ApproachLegData", "enroute transition");
      procedure->enroute_transitions.back().legs.push_back(std::move(r));
      break;
  }
}

std::string writeCollectorJson(const JSONCollector& collection) {
  JsonWriter w;
  w.beginObject();
  writeCollectionMembers<FullCollectionForm>(w, collection);
  // The pavement counter is saved with the records, so the text also shows which slot comes next.
  w.field("pavment_state", static_cast<std::uint32_t>(collection.pavment_state)).endObject();
  return w.take();
}

Result<JSONCollector, std::string> readCollectorJson(std::string_view text) {
  // Reads through the same form that the writer uses, which keeps the two in step when a member is
  // added.
  return readCollectionText<FullCollectionForm, JSONCollector>(text);
}

}  // namespace aerohub
