/*
 * Writes airport records as client-facing JSON pieces: gates, procedures, comms and runway ends.
 * The writers add to whatever the caller already has open on the JsonWriter, and use small tables
 * to turn simulator codes into categories and text. Codes outside a table get a fixed fallback
 * instead of failing. Runway lengths and altitudes go through toFeet, and the details of
 * procedures are left to writeApproach and writeProcedure.
 */
#include "sim_types/airport_json.h"

#include <array>
#include <charconv>
#include <cmath>

namespace aerohub {
namespace {

struct FrequencyKind {
  std::string_view text;
  std::uint32_t category;
};

// Indexed by frequency type, so the order of the rows is the lookup itself. Several types share a
// category, such as types 2, 3 and 4 with 7, and rows with 100 have a text but are left out by
// writeComms.
constexpr std::array<FrequencyKind, 16> kFrequencyKinds = {{
    {"NONE", 0},
    {"ATIS", 1},
    {"MULTICOM", 7},
    {"UNICOM", 7},
    {"CTAF", 7},
    {"GROUND", 3},
    {"TOWER", 4},
    {"CLEARANCE", 2},
    {"APPROACH", 5},
    {"DEPARTURE", 5},
    {"CENTER", 6},
    {"FSS", 100},
    {"AWOS", 100},
    {"ASOS", 100},
    {"CPT", 100},
    {"GCO", 100},
}};

// Indexed by parking type: type 5 gives 2, and types 8, 9, 10 and 15 all give 5.
constexpr std::array<std::uint32_t, 16> kGateCategories = {0, 1, 1, 1, 1, 2, 3, 4, 5, 5, 5, 6, 0, 0, 1, 5};

constexpr std::array<std::string_view, 12> kParkingNames = {
    "NONE",      "PARKING",    "N_PARKING", "NE_PARKING", "E_PARKING", "SE_PARKING",
    "S_PARKING", "SW_PARKING", "W_PARKING", "NW_PARKING", "GATE",      "DOCK"};

// One end of a runway as writeRunwayEnd needs it. The pavement members are references into the
// RunwayData, so a spec must not outlive that runway; here each one is a temporary that lives for
// a single call.
struct EndSpec {
  std::int32_t number;
  std::int32_t designator;
  std::int32_t oppositeNumber;
  std::int32_t oppositeDesignator;
  float heading;
  const PavementData& blastpad;
  const PavementData& threshold;
  const PavementData& overrun;
};

void writeRunwayEnd(JsonWriter& w, const RunwayData& runway, const EndSpec& end,
                    const std::vector<StartData>& starts) {
  // The centre of the runway stands in as the start position when no start record matches this
  // end.
  double startLatitude = runway.latitude;
  double startLongitude = runway.longitude;
  double startAltitude = runway.altitude;
  for (const StartData& s : starts) {
    // Number and designator must both match, since parallel runways share the number; the first
    // match wins.
    if (s.number == end.number && s.designator == end.designator) {
      startLatitude = s.latitude;
      startLongitude = s.longitude;
      startAltitude = s.altitude;
      break;
    }
  }
  // The pattern altitude is added to the runway altitude before toFeet, so fafAltitude is
  // truncated once, not twice. Pavement sizes are written as stored, without conversion.
  w.beginObject()
      .field("runwayIdentifier", runwayEndIdentifier(end.number, end.designator))
      .field("reverseRunwayIdentifier", runwayEndIdentifier(end.oppositeNumber, end.oppositeDesignator))
      .field("latitudeCenter", runway.latitude)
      .field("longitudeCenter", runway.longitude)
      .field("altitudeCenter", toFeet(runway.altitude))
      .field("magneticBearingDegrees", end.heading)
      .field("lengthFeet", toFeet(runway.length))
      .field("widthFeet", toFeet(runway.width))
      .field("fafAltitude", toFeet(static_cast<double>(runway.pattern_altitude) + runway.altitude))
      .field("latitudeStart", startLatitude)
      .field("longitudeStart", startLongitude)
      .field("altitudeStart", toFeet(startAltitude))
      .field("latitudeEnd", 0.0)
      .field("longitudeEnd", 0.0)
      .field("altitudeEnd", std::int32_t{0})
      .field("hasParallel", false)
      .field("hasIls", false)
      .field("isBacktrack", false)
      .field("isPaved", isPavedSurface(runway.surface))
      .field("blastpadLength", end.blastpad.length)
      .field("blastpadWidth", end.blastpad.width)
      .field("blastpadEnable", end.blastpad.enable)
      .field("thresholdLength", end.threshold.length)
      .field("thresholdWidth", end.threshold.width)
      .field("thresholdEnable", end.threshold.enable)
      .field("overrunLength", end.overrun.length)
      .field("overrunWidth", end.overrun.width)
      .field("overrunEnable", end.overrun.enable)
      .endObject();
}

}  // namespace

std::uint32_t gateCategory(std::uint32_t parkingType) {
  return parkingType < kGateCategories.size() ? kGateCategories[parkingType] : 0;
}

std::string parkingNameText(std::uint32_t code) {
  if (code < kParkingNames.size()) return std::string(kParkingNames[code]);
  // Codes 12 to 37 are the letters: 12 + 53 is 65, 'A', and 37 + 53 is 90, 'Z'.
  if (code <= 37) return std::string(1, static_cast<char>(code + 53));
  return "UNKNOWN";
}

std::string_view frequencyTypeText(std::uint32_t frequencyType) {
  return frequencyType < kFrequencyKinds.size() ? kFrequencyKinds[frequencyType].text : "UNKNOWN";
}

// An unknown type gets the first unlisted category, so writeComms drops it just like a type listed
// with 100.
std::uint32_t commCategory(std::uint32_t frequencyType) {
  return frequencyType < kFrequencyKinds.size() ? kFrequencyKinds[frequencyType].category
                                                : kFirstUnlistedCommCategory;
}

std::string commValueText(std::int32_t hertz) {
  const double mhz = static_cast<double>(hertz) / 1000000.0;
  // Fixed notation without a precision is the shortest text that reads back to the same value.
  char buf[64];
  // A 32-bit count divided by a million has at most four digits before the point, so the text fits
  // the buffer with room to spare. 118700000 gives "118.7".
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, mhz, std::chars_format::fixed);
  return std::string(buf, end);
}

std::string runwayEndIdentifier(std::int32_t number, std::int32_t designator) {
  // Runway ends know two designators more than procedures do.
  if (designator == 5) return procedureRunwayIdentifier(number, 0) + "A";
  // Passing designator 0 yields the bare padded number, to which the letter is added: number 9
  // with designator 6 gives "09B".
  if (designator == 6) return procedureRunwayIdentifier(number, 0) + "B";
  return procedureRunwayIdentifier(number, designator);
}

bool isPavedSurface(std::int32_t surface) {
  switch (surface) {
    case 0:
    case 4:
    case 10:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 23:
    case 32:
    case 254:
    case 255:
      return true;
    default:
      return false;
  }
}

// numberAirlines repeats the count held in the record and is not taken from the length of the
// list. Only an orientation of exactly 1 counts as pushback.
void writeGate(JsonWriter& w, const GateData& gate) {
  w.beginObject()
      .field("gateType", gateCategory(gate.gate_type))
      .field("gateName", parkingNameText(gate.name))
      .field("gateNumber", gate.number)
      .field("gateSuffix", parkingNameText(gate.suffix))
      .field("radius", static_cast<double>(gate.radius))
      .field("biasX", static_cast<double>(gate.bias_x))
      .field("biasZ", static_cast<double>(gate.bias_z))
      .field("pushback", gate.orientation == 1)
      .field("heading", gate.heading)
      .field("numberAirlines", gate.number_airlines);
  w.key("airlines").beginArray();
  for (const auto& airline : gate.airlines) {
    w.beginObject().field("airlineName", std::string_view(airline.name)).endObject();
  }
  w.endArray().endObject();
}

void writeProcedures(JsonWriter& w, const std::vector<ApproachData>& approaches,
                     const std::vector<SidData>& sids, const std::vector<StarData>& stars) {
  w.key("approaches").beginArray();
  for (const ApproachData& approach : approaches) writeApproach(w, approach);
  w.endArray();
  w.key("sids").beginArray();
  for (const SidData& sid : sids) writeProcedure(w, sid);
  w.endArray();
  w.key("stars").beginArray();
  for (const StarData& star : stars) writeProcedure(w, star);
  w.endArray();
}

void writeComms(JsonWriter& w, const std::vector<FrequencyData>& frequencies) {
  w.key("comms").beginArray();
  for (const FrequencyData& f : frequencies) {
    const std::uint32_t category = commCategory(f.frequency_type);
    // Skipped before beginObject, so a dropped frequency leaves no empty element. In the output
    // the "frequency" key carries the category, and the actual frequency is in "commValue".
    if (category >= kFirstUnlistedCommCategory) continue;
    w.beginObject()
        .field("frequency", category)
        .field("frequencyTypeAsString", frequencyTypeText(f.frequency_type))
        .field("commValue", commValueText(f.frequency))
        .field("commName", std::string_view(f.name))
        .endObject();
  }
  w.endArray();
}

void writeRunwayEnds(JsonWriter& w, const RunwayData& runway, const std::vector<StartData>& starts) {
  // Turns the heading by 180 degrees and keeps a heading of 0 to 360 in that range: 90 becomes
  // 270, 270 becomes 90, and exactly 180 becomes 360 rather than 0.
  const float secondaryHeading = runway.heading <= 180.0F ? runway.heading + 180.0F : runway.heading - 180.0F;
  writeRunwayEnd(w, runway,
                 EndSpec{runway.primary_number, runway.primary_designator, runway.secondary_number,
                         runway.secondary_designator, runway.heading, runway.primary_blastpad,
                         runway.primary_threshold, runway.primary_overrun},
                 starts);
  // Own and opposite identifiers trade places for this end; centre, length and width stay the
  // same.
  writeRunwayEnd(w, runway,
                 EndSpec{runway.secondary_number, runway.secondary_designator, runway.primary_number,
                         runway.primary_designator, secondaryHeading, runway.secondary_blastpad,
                         runway.secondary_threshold, runway.secondary_overrun},
                 starts);
}

}  // namespace aerohub
