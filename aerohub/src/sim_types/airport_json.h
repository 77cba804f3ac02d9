#pragma once

// The client-facing pieces both generated files share: the airport header, comms and runway
// ends, plus the parking objects of the full file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim_types/approach_assembly.h"
#include "sim_types/approach_data.h"
#include "sim_types/facility_data.h"
#include "sim_types/frequency_data.h"
#include "sim_types/gate_data.h"
#include "sim_types/procedure_data.h"
#include "sim_types/runway_data.h"
#include "sim_types/start_data.h"
#include "utils/json_writer.h"

namespace aerohub {

// Gate category of a simulator parking type.
std::uint32_t gateCategory(std::uint32_t parkingType);
// Text of a parking name code, used for gate names and suffixes.
std::string parkingNameText(std::uint32_t code);

std::string_view frequencyTypeText(std::uint32_t frequencyType);
// Comm category of a frequency type; 100 and above are left out of the files.
std::uint32_t commCategory(std::uint32_t frequencyType);
inline constexpr std::uint32_t kFirstUnlistedCommCategory = 100;
// Hz as MHz in the shortest plain decimal that reads back to the same double ("118.7", "122").
std::string commValueText(std::int32_t hertz);

// Runway end identifier: number padded to two characters, then L, R, C, A or B.
std::string runwayEndIdentifier(std::int32_t number, std::int32_t designator);
bool isPavedSurface(std::int32_t surface);

// The header keys of both files; `airport` is a FacilityData or the traffic airport record.
template <class Airport>
void writeAirportHeader(JsonWriter& w, const Airport& airport) {
  w.field("icaoId", std::string_view(airport.icao))
      .field("name", std::string_view(airport.name))
      .field("areaCode", airport.region ? *airport.region : fallbackRegion(airport.icao))
      .field("hasIfr", false)
      .field("latitude", airport.latitude)
      .field("longitude", airport.longitude)
      .field("elevationFeet", toFeet(airport.altitude))
      .field("magneticVariation", airport.magvar);
}

void writeGate(JsonWriter& w, const GateData& gate);
// The "approaches", "sids" and "stars" keys.
void writeProcedures(JsonWriter& w, const std::vector<ApproachData>& approaches,
                     const std::vector<SidData>& sids, const std::vector<StarData>& stars);
// Writes the comms of the frequencies that pass the category filter, as the "comms" key.
void writeComms(JsonWriter& w, const std::vector<FrequencyData>& frequencies);
// Writes the primary end and then the secondary end of a runway.
void writeRunwayEnds(JsonWriter& w, const RunwayData& runway, const std::vector<StartData>& starts);

}  // namespace aerohub
