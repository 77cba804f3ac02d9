/*
 * Holds the table of facility blocks that clients may ask for: the fields of each block with type,
 * width, vocabulary and JSON key, and the blocks that may be opened inside it. buildSchema fills
 * the table once, on the first lookup, and it stays constant afterwards. The find functions turn
 * names into indexes, and blockInfo and fieldWidth turn those back into details. Three kinds of
 * index must not be mixed: a block's place in the table, a child's slot under its parent, and a
 * field's place in its block.
 */
#include "facility_schema.h"

#include <array>
#include <stdexcept>

#include "simconnect_api.h"

namespace simhost {
namespace {

using T = FieldType;

// Long and short spellings share a number, so LEFT and L are both 1. Going from a number back to a
// word therefore has two answers for 1, 2 and 3.
constexpr Term kDesignators[] = {{"NONE", 0}, {"LEFT", 1}, {"RIGHT", 2}, {"CENTER", 3}, {"WATER", 4},
                                 {"A", 5},    {"B", 6},    {"L", 1},     {"R", 2},      {"C", 3}};
// The numbers are not array positions: ASPHALT sits at index 3 but stands for 4.
constexpr Term kSurfaces[] = {{"CONCRETE", 0}, {"GRASS", 1}, {"WATER", 2}, {"ASPHALT", 4}};
constexpr Term kFrequencyTypes[] = {{"NONE", 0},     {"ATIS", 1},      {"MULTICOM", 2}, {"UNICOM", 3},
                                    {"CTAF", 4},     {"GROUND", 5},    {"TOWER", 6},    {"CLEARANCE", 7},
                                    {"APPROACH", 8}, {"DEPARTURE", 9}, {"CENTER", 10},  {"FSS", 11},
                                    {"AWOS", 12},    {"ASOS", 13},     {"CPT", 14},     {"GCO", 15}};
constexpr Term kApproachTypes[] = {
    {"UNDEFINED", 0}, {"GPS", 1}, {"VOR", 2},    {"NDB", 3},    {"ILS", 4},   {"LOCALIZER", 5},
    {"SDF", 6},       {"LDA", 7}, {"VORDME", 8}, {"NDBDME", 9}, {"RNAV", 10}, {"LOCALIZER_BACK_COURSE", 11}};
constexpr Term kLegTypes[] = {{"UNDEFINED", 0}, {"AF", 1},  {"CA", 2},  {"CD", 3},  {"CF", 4},  {"CI", 5},
                              {"CR", 6},        {"DF", 7},  {"FA", 8},  {"FC", 9},  {"FD", 10}, {"FM", 11},
                              {"HA", 12},       {"HF", 13}, {"HM", 14}, {"IF", 15}, {"PI", 16}, {"RF", 17},
                              {"TF", 18},       {"VA", 19}, {"VD", 20}, {"VI", 21}, {"VM", 22}, {"VR", 23}};
constexpr Term kAltitudeDescriptions[] = {
    {"NOT USED", 0}, {"AT", 1}, {"AT OR ABOVE", 2}, {"AT OR BELOW", 3}, {"IN BETWEEN", 4}};
// Numbering starts at 1 here, so 0 matches no word.
constexpr Term kStartTypes[] = {{"RUNWAY", 1}, {"WATER", 2}, {"HELIPAD", 3}};
constexpr Term kPointTypes[] = {{"NONE", 0},
                                {"NORMAL", 1},
                                {"HOLD_SHORT", 2},
                                {"ILS_HOLD_SHORT", 3},
                                {"HOLD_SHORT_NO_DRAW", 4},
                                {"ILS_HOLD_SHORT_NO_DRAW", 5}};
constexpr Term kOrientations[] = {{"FORWARD", 0}, {"REVERSE", 1}};
constexpr Term kPathTypes[] = {{"NONE", 0}, {"TAXI", 1},   {"RUNWAY", 2}, {"PARKING", 3},
                               {"PATH", 4}, {"CLOSED", 5}, {"VEHICLE", 6}};
constexpr Term kParkingTypes[] = {
    {"NONE", 0},          {"RAMP_GA", 1},     {"RAMP_GA_SMALL", 2},  {"RAMP_GA_MEDIUM", 3},
    {"RAMP_GA_LARGE", 4}, {"RAMP_CARGO", 5},  {"RAMP_MIL_CARGO", 6}, {"RAMP_MIL_COMBAT", 7},
    {"GATE_SMALL", 8},    {"GATE_MEDIUM", 9}, {"GATE_HEAVY", 10},    {"DOCK_GA", 11},
    {"FUEL", 12},         {"VEHICLE", 13},    {"RAMP_GA_EXTRA", 14}, {"GATE_EXTRA", 15}};
// Serves both NAME and SUFFIX of a parking place. Letters follow the fixed words in alphabetical
// order from A = 12, so C is 14 and Z is 37.
constexpr Term kParkingNames[] = {
    {"NONE", 0},       {"PARKING", 1},   {"N_PARKING", 2},  {"NE_PARKING", 3}, {"E_PARKING", 4},
    {"SE_PARKING", 5}, {"S_PARKING", 6}, {"SW_PARKING", 7}, {"W_PARKING", 8},  {"NW_PARKING", 9},
    {"GATE", 10},      {"DOCK", 11},     {"A", 12},         {"B", 13},         {"C", 14},
    {"D", 15},         {"E", 16},        {"F", 17},         {"G", 18},         {"H", 19},
    {"I", 20},         {"J", 21},        {"K", 22},         {"L", 23},         {"M", 24},
    {"N", 25},         {"O", 26},        {"P", 27},         {"Q", 28},         {"R", 29},
    {"S", 30},         {"T", 31},        {"U", 32},         {"V", 33},         {"W", 34},
    {"X", 35},         {"Y", 36},        {"Z", 37}};

// The vocabulary is kept as a span, not copied, so it must be an array that lives as long as the
// program, like the ones above.
FieldInfo num(std::string_view name, FieldType type, std::span<const Term> vocabulary = {}) {
  FieldInfo field{name, type, 0, {}, vocabulary};
  return field;
}
FieldInfo text(std::string_view name, std::uint32_t width) {
  return FieldInfo{name, T::kText, width, {}, {}};
}
// An integer field whose number is a character code, so that the suffix '0' travels as 48 in ASCII
// and not as 0.
FieldInfo code(std::string_view name) {
  FieldInfo field{name, T::kInt32, 0, {}, {}};
  field.characterCode = true;
  return field;
}
// The slot is a position in the children list of the same block. Reordering that list without
// changing these numbers would make the field count the wrong blocks.
FieldInfo count(std::string_view name, int slot) {
  FieldInfo field{name, T::kInt32, 0, {}, {}};
  field.countOf = slot;
  return field;
}

// Each value is the block's index in the schema table, and kBlockCount must stay last because it
// sizes that table. A new value also needs a define call in buildSchema, or its entry stays blank
// without a name.
enum Block {
  kAirport,
  kRunway,
  kPrimaryThreshold,
  kSecondaryThreshold,
  kPrimaryBlastpad,
  kSecondaryBlastpad,
  kPrimaryOverrun,
  kSecondaryOverrun,
  kStart,
  kFrequency,
  kHelipad,
  kApproach,
  kApproachTransition,
  kApproachLeg,
  kFinalApproachLeg,
  kMissedApproachLeg,
  kDeparture,
  kArrival,
  kRunwayTransition,
  kEnrouteTransition,
  kTaxiPoint,
  kTaxiParking,
  kAirline,
  kTaxiPath,
  kTaxiName,
  kBlockCount
};

// Shared by the approach, final approach and missed approach leg blocks, so a field added here
// appears in all three.
std::vector<FieldInfo> legFields() {
  return {num("TYPE", T::kInt32, kLegTypes),
          text("FIX_ICAO", 8),
          text("FIX_REGION", 8),
          code("FIX_TYPE"),
          num("FIX_LATITUDE", T::kFloat64),
          num("FIX_LONGITUDE", T::kFloat64),
          num("FIX_ALTITUDE", T::kFloat64),
          num("FLY_OVER", T::kInt32),
          num("DISTANCE_MINUTE", T::kInt32),
          num("TRUE_DEGREE", T::kInt32),
          num("TURN_DIRECTION", T::kInt32),
          text("ORIGIN_ICAO", 8),
          text("ORIGIN_REGION", 8),
          code("ORIGIN_TYPE"),
          num("THETA", T::kFloat32),
          num("RHO", T::kFloat32),
          num("COURSE", T::kFloat32),
          num("ROUTE_DISTANCE", T::kFloat32),
          num("APPROACH_ALT_DESC", T::kInt32, kAltitudeDescriptions),
          num("ALTITUDE1", T::kFloat32),
          num("ALTITUDE2", T::kFloat32),
          num("SPEED_LIMIT", T::kFloat32),
          num("VERTICAL_ANGLE", T::kFloat32),
          num("RADIUS", T::kFloat32),
          num("IS_IAF", T::kInt32),
          num("IS_IF", T::kInt32),
          num("IS_FAF", T::kInt32),
          num("IS_MAP", T::kInt32),
          num("REQUIRED_NAVIGATION_PERFORMANCE", T::kFloat32)};
}

// Shared by the thresholds, blast pads and overruns at both runway ends.
std::vector<FieldInfo> pavementFields() {
  return {num("LENGTH", T::kFloat32), num("WIDTH", T::kFloat32), num("ENABLE", T::kInt32)};
}

// Changes only A to Z, whatever the locale, and leaves digits and underscores alone: N_TAXI_POINTS
// becomes n_taxi_points.
std::string lowered(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

// Works in two passes: define fills the entry of each block, then a loop derives the JSON keys of
// the fields. Children are named by enum value, so a block may list one that is defined further
// down.
std::vector<BlockInfo> buildSchema() {
  std::vector<BlockInfo> blocks(kBlockCount);
  auto define = [&](Block block, std::string_view name, DWORD type, std::string_view jsonKey,
                    std::vector<FieldInfo> fields, std::vector<int> children, bool single = false) {
    // Assigns the whole entry at the block's own index, so the order of the define calls is free,
    // but a second call for the same block would discard the first.
    blocks[block] = BlockInfo{name, type, jsonKey, single, std::move(fields), std::move(children)};
  };

  // Airport children by slot; the count fields below name these slots.
  define(kAirport, "AIRPORT", SIMCONNECT_FACILITY_DATA_AIRPORT, "",
         {num("LATITUDE", T::kFloat64),
          num("LONGITUDE", T::kFloat64),
          num("ALTITUDE", T::kFloat64),
          num("MAGVAR", T::kFloat32),
          text("NAME", 32),
          text("NAME64", 64),
          text("ICAO", 8),
          text("REGION", 8),
          num("TOWER_LATITUDE", T::kFloat64),
          num("TOWER_LONGITUDE", T::kFloat64),
          num("TOWER_ALTITUDE", T::kFloat64),
          num("TRANSITION_ALTITUDE", T::kFloat32),
          num("TRANSITION_LEVEL", T::kFloat32),
          count("N_RUNWAYS", 0),
          count("N_STARTS", 1),
          count("N_FREQUENCIES", 2),
          count("N_HELIPADS", 3),
          count("N_APPROACHES", 4),
          count("N_DEPARTURES", 5),
          count("N_ARRIVALS", 6),
          count("N_TAXI_POINTS", 7),
          count("N_TAXI_PARKINGS", 8),
          count("N_TAXI_PATHS", 9),
          count("N_TAXI_NAMES", 10)},
         {kRunway, kStart, kFrequency, kHelipad, kApproach, kDeparture, kArrival, kTaxiPoint, kTaxiParking,
          kTaxiPath, kTaxiName});
  // Unlike the airport, a runway has no count fields for its children, the six pavement blocks.
  define(kRunway, "RUNWAY", SIMCONNECT_FACILITY_DATA_RUNWAY, "runways",
         {num("LATITUDE", T::kFloat64),         num("LONGITUDE", T::kFloat64),
          num("ALTITUDE", T::kFloat64),         num("HEADING", T::kFloat32),
          num("LENGTH", T::kFloat32),           num("WIDTH", T::kFloat32),
          num("PATTERN_ALTITUDE", T::kFloat32), num("SLOPE", T::kFloat32),
          num("TRUE_SLOPE", T::kFloat32),       num("SURFACE", T::kInt32, kSurfaces),
          num("PRIMARY_NUMBER", T::kInt32),     num("PRIMARY_DESIGNATOR", T::kInt32, kDesignators),
          num("SECONDARY_NUMBER", T::kInt32),   num("SECONDARY_DESIGNATOR", T::kInt32, kDesignators),
          text("PRIMARY_ILS_ICAO", 8),          text("PRIMARY_ILS_REGION", 8),
          num("PRIMARY_ILS_TYPE", T::kInt32),   text("SECONDARY_ILS_ICAO", 8),
          text("SECONDARY_ILS_REGION", 8),      num("SECONDARY_ILS_TYPE", T::kInt32)},
         {kPrimaryThreshold, kSecondaryThreshold, kPrimaryBlastpad, kSecondaryBlastpad, kPrimaryOverrun,
          kSecondaryOverrun});
  // The pavement blocks share one message type and one field list, so only the name and JSON key
  // tell them apart. They alone set the single flag, and their keys are singular where other child
  // blocks use plurals.
  define(kPrimaryThreshold, "PRIMARY_THRESHOLD", SIMCONNECT_FACILITY_DATA_PAVEMENT, "primary_threshold",
         pavementFields(), {}, true);
  define(kSecondaryThreshold, "SECONDARY_THRESHOLD", SIMCONNECT_FACILITY_DATA_PAVEMENT, "secondary_threshold",
         pavementFields(), {}, true);
  define(kPrimaryBlastpad, "PRIMARY_BLASTPAD", SIMCONNECT_FACILITY_DATA_PAVEMENT, "primary_blastpad",
         pavementFields(), {}, true);
  define(kSecondaryBlastpad, "SECONDARY_BLASTPAD", SIMCONNECT_FACILITY_DATA_PAVEMENT, "secondary_blastpad",
         pavementFields(), {}, true);
  define(kPrimaryOverrun, "PRIMARY_OVERRUN", SIMCONNECT_FACILITY_DATA_PAVEMENT, "primary_overrun",
         pavementFields(), {}, true);
  define(kSecondaryOverrun, "SECONDARY_OVERRUN", SIMCONNECT_FACILITY_DATA_PAVEMENT, "secondary_overrun",
         pavementFields(), {}, true);
  define(kStart, "START", SIMCONNECT_FACILITY_DATA_START, "starts",
         {num("LATITUDE", T::kFloat64), num("LONGITUDE", T::kFloat64), num("ALTITUDE", T::kFloat64),
          num("HEADING", T::kFloat32), num("NUMBER", T::kInt32), num("DESIGNATOR", T::kInt32, kDesignators),
          num("TYPE", T::kInt32, kStartTypes)},
         {});
  define(kFrequency, "FREQUENCY", SIMCONNECT_FACILITY_DATA_FREQUENCY, "frequencies",
         {num("TYPE", T::kInt32, kFrequencyTypes), num("FREQUENCY", T::kInt32), text("NAME", 64)}, {});
  define(kHelipad, "HELIPAD", SIMCONNECT_FACILITY_DATA_HELIPAD, "helipads",
         {num("LATITUDE", T::kFloat64), num("LONGITUDE", T::kFloat64), num("ALTITUDE", T::kFloat64),
          num("HEADING", T::kFloat32), num("LENGTH", T::kFloat32), num("WIDTH", T::kFloat32),
          num("SURFACE", T::kInt32, kSurfaces), num("TYPE", T::kInt32)},
         {});
  // SUFFIX has to stay second in this list, because its default is set further down through
  // fields[1]. The three counts match the children in order: slot 0 is the transitions, 1 the
  // final legs and 2 the missed approach legs.
  define(kApproach, "APPROACH", SIMCONNECT_FACILITY_DATA_APPROACH, "approaches",
         {num("TYPE", T::kInt32, kApproachTypes), code("SUFFIX"), num("RUNWAY_NUMBER", T::kInt32),
          num("RUNWAY_DESIGNATOR", T::kInt32, kDesignators), text("FAF_ICAO", 8), text("FAF_REGION", 8),
          num("FAF_HEADING", T::kFloat32), num("FAF_ALTITUDE", T::kFloat32), code("FAF_TYPE"),
          num("MISSED_ALTITUDE", T::kFloat32), num("HAS_LNAV", T::kInt32), num("HAS_LNAVVNAV", T::kInt32),
          num("HAS_LP", T::kInt32), num("HAS_LPV", T::kInt32), count("N_TRANSITIONS", 0),
          count("N_FINAL_APPROACH_LEGS", 1), count("N_MISSED_APPROACH_LEGS", 2)},
         {kApproachTransition, kFinalApproachLeg, kMissedApproachLeg});
  define(kApproachTransition, "APPROACH_TRANSITION", SIMCONNECT_FACILITY_DATA_APPROACH_TRANSITION,
         "transitions",
         {num("TYPE", T::kInt32, kApproachTypes), text("IAF_ICAO", 8), text("IAF_REGION", 8),
          code("IAF_TYPE"), num("IAF_ALTITUDE", T::kFloat32), text("DME_ARC_ICAO", 8),
          text("DME_ARC_REGION", 8), code("DME_ARC_TYPE"), num("DME_ARC_RADIAL", T::kInt32),
          num("DME_ARC_DISTANCE", T::kFloat32), text("NAME", 8), count("N_APPROACH_LEGS", 0)},
         {kApproachLeg});
  // Five blocks take this one as a child: approach transitions, departures, arrivals, runway
  // transitions and enroute transitions. It is in slot 0 of each, which is why N_APPROACH_LEGS is
  // always declared with 0.
  define(kApproachLeg, "APPROACH_LEG", SIMCONNECT_FACILITY_DATA_APPROACH_LEG, "legs", legFields(), {});
  // Final and missed approach legs have the same fields as an ordinary leg but need blocks of
  // their own, since each has its own name, message type and JSON key under the approach.
  define(kFinalApproachLeg, "FINAL_APPROACH_LEG", SIMCONNECT_FACILITY_DATA_FINAL_APPROACH_LEG, "final_legs",
         legFields(), {});
  define(kMissedApproachLeg, "MISSED_APPROACH_LEG", SIMCONNECT_FACILITY_DATA_MISSED_APPROACH_LEG,
         "missed_legs", legFields(), {});
  // Departures and arrivals have the same fields and the same child order. The list is passed by
  // copy both times; moving it into the first call would leave the second without fields.
  std::vector<FieldInfo> procedure = {text("NAME", 8), count("N_APPROACH_LEGS", 0),
                                      count("N_RUNWAY_TRANSITIONS", 1), count("N_ENROUTE_TRANSITIONS", 2)};
  define(kDeparture, "DEPARTURE", SIMCONNECT_FACILITY_DATA_DEPARTURE, "departures", procedure,
         {kApproachLeg, kRunwayTransition, kEnrouteTransition});
  define(kArrival, "ARRIVAL", SIMCONNECT_FACILITY_DATA_ARRIVAL, "arrivals", procedure,
         {kApproachLeg, kRunwayTransition, kEnrouteTransition});
  define(kRunwayTransition, "RUNWAY_TRANSITION", SIMCONNECT_FACILITY_DATA_RUNWAY_TRANSITION,
         "runway_transitions",
         {num("RUNWAY_NUMBER", T::kInt32), num("RUNWAY_DESIGNATOR", T::kInt32, kDesignators),
          count("N_APPROACH_LEGS", 0)},
         {kApproachLeg});
  define(kEnrouteTransition, "ENROUTE_TRANSITION", SIMCONNECT_FACILITY_DATA_ENROUTE_TRANSITION,
         "enroute_transitions", {text("NAME", 8), count("N_APPROACH_LEGS", 0)}, {kApproachLeg});
  define(kTaxiPoint, "TAXI_POINT", SIMCONNECT_FACILITY_DATA_TAXI_POINT, "taxi_points",
         {num("TYPE", T::kInt32, kPointTypes), num("ORIENTATION", T::kInt32, kOrientations),
          num("BIAS_X", T::kFloat32), num("BIAS_Z", T::kFloat32)},
         {});
  // NAME and SUFFIX draw on the same vocabulary, so a place named GATE with suffix A has the
  // numbers 10 and 12.
  define(kTaxiParking, "TAXI_PARKING", SIMCONNECT_FACILITY_DATA_TAXI_PARKING, "taxi_parkings",
         {num("TYPE", T::kUInt32, kParkingTypes), num("TAXI_POINT_TYPE", T::kInt32, kPointTypes),
          num("NAME", T::kUInt32, kParkingNames), num("SUFFIX", T::kUInt32, kParkingNames),
          num("NUMBER", T::kUInt32), num("ORIENTATION", T::kInt32, kOrientations),
          num("HEADING", T::kFloat32), num("RADIUS", T::kFloat32), num("BIAS_X", T::kFloat32),
          num("BIAS_Z", T::kFloat32), count("N_AIRLINES", 0)},
         {kAirline});
  // Clients open this block as AIRLINE, although its message type constant has the longer
  // TAXI_PARKING_AIRLINE form.
  define(kAirline, "AIRLINE", SIMCONNECT_FACILITY_DATA_TAXI_PARKING_AIRLINE, "airlines", {text("NAME", 8)},
         {});
  define(kTaxiPath, "TAXI_PATH", SIMCONNECT_FACILITY_DATA_TAXI_PATH, "taxi_paths",
         {num("TYPE", T::kUInt32, kPathTypes), num("WIDTH", T::kFloat32), num("LEFT_HALF_WIDTH", T::kFloat32),
          num("RIGHT_HALF_WIDTH", T::kFloat32), num("WEIGHT", T::kUInt32), num("RUNWAY_NUMBER", T::kInt32),
          num("RUNWAY_DESIGNATOR", T::kInt32, kDesignators), num("LEFT_EDGE", T::kInt32),
          num("LEFT_EDGE_LIGHTED", T::kInt32), num("RIGHT_EDGE", T::kInt32),
          num("RIGHT_EDGE_LIGHTED", T::kInt32), num("CENTER_LINE", T::kInt32),
          num("CENTER_LINE_LIGHTED", T::kInt32), num("START", T::kUInt32), num("END", T::kUInt32),
          num("NAME_INDEX", T::kUInt32)},
         {});
  define(kTaxiName, "TAXI_NAME", SIMCONNECT_FACILITY_DATA_TAXI_NAME, "taxi_names", {text("NAME", 32)}, {});

  // An approach without a suffix carries the character '0'.
  blocks[kApproach].fields[1].defaultNumber = '0';
  // Runs after every define call, because define replaces a whole entry and would wipe the keys
  // set here. Most keys are just the field name in lower case, FIX_ICAO giving fix_icao.
  for (BlockInfo& block : blocks) {
    for (FieldInfo& field : block.fields) {
      // NAME64 shares the key of the airport's NAME, so one JSON value serves both widths, 64 and
      // 32 bytes. Other blocks' NAME fields also end up with the key name through lowering, but
      // without the truncate flag.
      if (field.name == "NAME64") {
        field.jsonKey = "name";
      } else if (block.name == "AIRPORT" && field.name == "NAME") {
        field.jsonKey = "name";  // the short form of the same name
        field.truncate = true;
      } else {
        field.jsonKey = lowered(field.name);
      }
    }
  }
  return blocks;
}

// A function-local static is built on the first call, exactly once even when threads race for it.
// The table never changes afterwards, so references into it and indexes taken from it stay valid
// until the program ends.
const std::vector<BlockInfo>& schema() {
  static const std::vector<BlockInfo> blocks = buildSchema();
  return blocks;
}

}  // namespace

// Gives the size of a field's value in bytes. Text has the width set in the schema; the default
// covers the 32-bit integers and floats.
std::uint32_t fieldWidth(const FieldInfo& field) {
  switch (field.type) {
    case FieldType::kFloat64:
      return 8;
    case FieldType::kText:
      return field.textWidth;
    default:
      return 4;
  }
}

// A bad index throws std::out_of_range. That includes negative ones, which the cast turns into
// huge values.
const BlockInfo& blockInfo(int block) {
  return schema().at(static_cast<std::size_t>(block));
}
// The Block enum is private to this file, so code outside gets the index of the root block from
// here.
int airportBlock() {
  return kAirport;
}

// Searches all blocks wherever they may be opened, so a hit says only that the name exists. The
// match is exact and case-sensitive: RUNWAY gives 1, runway gives nothing.
std::optional<int> findBlock(std::string_view name) {
  const auto& blocks = schema();
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i].name == name) return static_cast<int>(i);
  }
  return std::nullopt;
}

// Returns the position among the parent's children, not the block's index in the table. HELIPAD
// under AIRPORT is slot 3, the number its N_HELIPADS count uses, while its block index is 10.
std::optional<int> findChildSlot(int parent, std::string_view name) {
  const auto& children = blockInfo(parent).children;
  for (std::size_t slot = 0; slot < children.size(); ++slot) {
    if (blockInfo(children[slot]).name == name) return static_cast<int>(slot);
  }
  return std::nullopt;
}

// Looks only at the given block's own fields, not at those of its children. ICAO in AIRPORT gives
// 6; the same name in RUNWAY gives nothing, as that block has only the longer ILS names.
std::optional<int> findField(int block, std::string_view name) {
  const auto& fields = blockInfo(block).fields;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].name == name) return static_cast<int>(i);
  }
  return std::nullopt;
}

}  // namespace simhost
