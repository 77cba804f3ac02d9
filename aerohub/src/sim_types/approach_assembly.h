#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sim_types/approach_data.h"
#include "sim_types/leg_data.h"
#include "sim_types/procedure_data.h"
#include "utils/json_writer.h"

namespace aerohub {

// Metres to whole feet as the client files carry them: truncated toward zero, NaN as 0, and
// saturated at the ends of the 32-bit range.
std::int32_t toFeet(double metres);

std::string_view approachTypeText(std::int32_t code);
std::string_view legTypeText(std::int32_t code);
std::string_view altitudeDescriptionText(std::int32_t code);
std::string_view fixTypeText(std::int32_t code);
// The one character a suffix code stands for; "0" and codes that are no character give "".
std::string approachSuffixText(std::uint32_t code);
// Runway identifier of a procedure: designators 1 to 3 only (L, R, C).
std::string procedureRunwayIdentifier(std::int32_t number, std::int32_t designator);

void writeLeg(JsonWriter& w, const LegData& leg);
void writeApproach(JsonWriter& w, const ApproachData& approach);
void writeProcedure(JsonWriter& w, const ProcedureData& procedure);

}  // namespace aerohub
