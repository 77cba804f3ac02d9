/*
 * Turns approach, departure and arrival records into JSON and their numeric codes into text.
 * writeApproach and writeProcedure nest transitions inside the procedure and legs inside the
 * transitions, and both send their legs through writeLeg, so a change there shows in every leg
 * list. The text lookups take any code and answer unlisted ones with a fallback, and toFeet
 * likewise takes any double.
 */
#include "sim_types/approach_assembly.h"

#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <string>

#include "utils/utf8.h"

namespace aerohub {
namespace {

// Negative codes are caught before the cast, which would turn them into huge indexes. Past the end
// of a table the answer is "UNKNOWN", which is distinct from the "UNDEFINED" that code 0 has in
// the approach and leg tables.
std::string_view lookup(std::span<const std::string_view> table, std::int32_t code) {
  if (code < 0 || static_cast<std::size_t>(code) >= table.size()) return "UNKNOWN";
  return table[static_cast<std::size_t>(code)];
}

// The position is the code: 4 is "ILS" and 10 is "RNAV". An entry inserted in the middle would
// shift the codes after it.
constexpr std::array<std::string_view, 12> kApproachTypes = {
    "UNDEFINED", "GPS", "VOR",    "NDB",    "ILS",  "LOCALIZER",
    "SDF",       "LDA", "VORDME", "NDBDME", "RNAV", "LOCALIZER_BACK_COURSE"};

constexpr std::array<std::string_view, 24> kLegTypes = {
    "UNDEFINED", "AF", "CA", "CD", "CF", "CI", "CR", "DF", "FA", "FC", "FD", "FM",
    "HA",        "HF", "HM", "IF", "PI", "RF", "TF", "VA", "VD", "VI", "VM", "VR"};

constexpr std::array<std::string_view, 5> kAltitudeDescriptions = {"NOT USED", "AT", "AT OR ABOVE",
                                                                   "AT OR BELOW", "IN BETWEEN"};

// The list type is left open because approach, final and missed legs have separate types; each
// element has to bind to a const LegData&.
void writeLegs(JsonWriter& w, std::string_view key, const auto& legs) {
  w.key(key).beginArray();
  for (const LegData& leg : legs) writeLeg(w, leg);
  w.endArray();
}

}  // namespace

std::int32_t toFeet(double metres) {
  const double feet = metres * 3.28084;
  // NaN is tested first because it fails both range checks below and would reach the cast.
  if (std::isnan(feet)) return 0;
  // Casting a double outside the 32-bit range is undefined behaviour, so both ends are clamped
  // before it.
  if (feet <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (feet >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  // 100 metres is 328.084 feet and gives 328; -100 metres gives -328.
  return static_cast<std::int32_t>(feet);
}

std::string_view approachTypeText(std::int32_t code) {
  return lookup(kApproachTypes, code);
}

std::string_view legTypeText(std::int32_t code) {
  return lookup(kLegTypes, code);
}

std::string_view altitudeDescriptionText(std::int32_t code) {
  return lookup(kAltitudeDescriptions, code);
}

// The code is a character value, so 86 gives "V"; unlisted codes give an empty text here, not
// "UNKNOWN".
std::string_view fixTypeText(std::int32_t code) {
  switch (code) {
    case 'A':
      return "A";
    case 'N':
      return "N";
    case 'V':
      return "V";
    case 'W':
      return "W";
    default:
      return "";
  }
}

std::string approachSuffixText(std::uint32_t code) {
  // Surrogates and values above 0x10FFFF are not characters and must not reach appendUtf8. The
  // first test is for the character '0', code 48; code 89 gives "Y".
  if (code == '0' || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return "";
  std::string out;
  appendUtf8(out, static_cast<char32_t>(code));
  return out;
}

std::string procedureRunwayIdentifier(std::int32_t number, std::int32_t designator) {
  std::string id = std::to_string(number);
  // Pads 9 to "09", while 27 stays as it is.
  if (id.size() < 2) id = '0' + id;
  switch (designator) {
    case 1:
      return id + "L";
    case 2:
      return id + "R";
    case 3:
      return id + "C";
    default:
      return id;
  }
}

// The four flags are true only for a stored value of exactly 1.
void writeLeg(JsonWriter& w, const LegData& leg) {
  w.beginObject()
      .field("legType", legTypeText(leg.leg_type))
      .field("fixICAO", std::string_view(leg.fix_icao))
      .field("fixRegion", std::string_view(leg.fix_region))
      .field("fixType", fixTypeText(leg.fix_type))
      .field("altDescription", altitudeDescriptionText(leg.approach_alt_desc))
      .field("alt1", toFeet(leg.altitude1))
      .field("alt2", toFeet(leg.altitude2))
      .field("speedLimit", leg.speed_limit)
      .field("fixLatitude", leg.fix_latitude)
      .field("fixLongitude", leg.fix_longitude)
      .field("course", leg.course)
      .field("theta", leg.theta)
      .field("isIAF", leg.is_iaf == 1)
      .field("isIF", leg.is_if == 1)
      .field("isFAF", leg.is_faf == 1)
      .field("isMAP", leg.is_map == 1)
      .endObject();
}

// The three counts come from the record, not from the lengths of the lists written below.
void writeApproach(JsonWriter& w, const ApproachData& approach) {
  w.beginObject()
      .field("runwayIdentifier",
             procedureRunwayIdentifier(approach.runway_number, approach.runway_designator))
      .field("approachType", approachTypeText(approach.approach_type))
      .field("approachSuffix", approachSuffixText(approach.approach_suffix))
      .field("numberTransitions", approach.number_transitions)
      .field("numberFinalApproachLegs", approach.number_final_legs)
      .field("numberMissedApproachLegs", approach.number_missed_legs);
  w.key("approachTransitions").beginArray();
  for (const auto& t : approach.approach_transitions) {
    w.beginObject()
        .field("name", std::string_view(t.name))
        .field("approachType", approachTypeText(t.approach_type))
        .field("numberLegs", t.n_approach_legs);
    writeLegs(w, "legs", t.legs);
    w.endObject();
  }
  w.endArray();
  writeLegs(w, "finalApproachLegs", approach.final_legs);
  writeLegs(w, "missedApproachLegs", approach.missed_legs);
  w.endObject();
}

// Serves departures and arrivals alike. Enroute transitions are identified by name, runway
// transitions by the runway they belong to.
void writeProcedure(JsonWriter& w, const ProcedureData& procedure) {
  w.beginObject()
      .field("name", std::string_view(procedure.name))
      .field("numberEnrouteTransitions", procedure.number_enroute_transitions)
      .field("numberRunwayTransitions", procedure.number_runway_transitions)
      .field("numberApproachLegs", procedure.number_approach_legs);
  w.key("enrouteTransitions").beginArray();
  for (const auto& t : procedure.enroute_transitions) {
    w.beginObject().field("name", std::string_view(t.name)).field("numberLegs", t.n_approach_legs);
    writeLegs(w, "legs", t.legs);
    w.endObject();
  }
  w.endArray();
  w.key("runwayTransitions").beginArray();
  for (const auto& t : procedure.runway_transitions) {
    w.beginObject()
        .field("runwayIdentifier", procedureRunwayIdentifier(t.runway_number, t.runway_designator))
        .field("numberLegs", t.n_approach_legs);
    writeLegs(w, "legs", t.legs);
    w.endObject();
  }
  w.endArray();
  writeLegs(w, "approachLegs", procedure.approach_legs);
  w.endObject();
}

}  // namespace aerohub
