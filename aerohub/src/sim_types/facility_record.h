#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "sim_types/approach_data.h"
#include "sim_types/facility_data.h"
#include "sim_types/frequency_data.h"
#include "sim_types/gate_data.h"
#include "sim_types/leg_data.h"
#include "sim_types/name_data.h"
#include "sim_types/path_data.h"
#include "sim_types/point_data.h"
#include "sim_types/procedure_data.h"
#include "sim_types/runway_data.h"
#include "sim_types/start_data.h"
#include "utils/result.h"

namespace aerohub {

// Every record a facility reply can carry, decoded.
using FacilityRecord =
    std::variant<FacilityData, RunwayData, PavementData, StartData, FrequencyData, GateData, GateAirlineData,
                 PathData, NameData, PointData, ApproachData, ApproachTransitionData, ApproachLegData,
                 FinalApproachLegData, MissedApproachLegData, SidData, StarData, RunwayTransitionData,
                 EnrouteTransitionData>;

// The kind name of a facility data type (the message's 32-bit type field), or none for a type the
// bridge does not request.
std::optional<std::string_view> facilityKindName(std::uint32_t facilityDataType);
bool isFacilityKindName(std::string_view kindName);

// Decodes the packed bytes of one record of kind R. The kind name must be one R answers to (its
// qualified name contains it); a mismatch writes the standard-output line and fails, as does a
// payload shorter than the record.
template <class R>
Result<R, std::string> decodeAs(std::string_view kindName, std::span<const std::byte> bytes);

// Decodes the record a kind name stands for; unknown kinds and short payloads fail with a text.
Result<FacilityRecord, std::string> decodeFacilityRecord(std::string_view kindName,
                                                         std::span<const std::byte> bytes);
// The same from a message's facility data type and its payload (the bytes from offset 40 on).
Result<FacilityRecord, std::string> decodeFacilityRecordOfType(std::uint32_t facilityDataType,
                                                               std::span<const std::byte> bytes);

}  // namespace aerohub
