/*
 * Holds the fixed table of simulation variables and turns variable names in text form into
 * references to its rows. parseVariable() splits off an index, finds the row through
 * findVariable() and checks the index against that row's limit; knownVariable() remembers such
 * results for repeated lookups. unitFor() then decides in which unit a row's value is exchanged.
 * The table is constant, so pointers to its rows stay valid for the whole run, and the cache in
 * knownVariable() is the only state that changes, guarded by its own mutex.
 */
#include "variables.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

#include "text_util.h"

namespace simhost {
namespace {

using D = Dimension;
using S = Special;

// name, text, dimension, storage unit, own unit, indexes, settable, world, initial, special
constexpr VariableInfo kVariables[] = {
    {"PLANE LATITUDE", false, D::kAngle, "degrees", "radians", 0, true, false, 0, S::kNone},
    {"PLANE LONGITUDE", false, D::kAngle, "degrees", "radians", 0, true, false, 0, S::kNone},
    {"PLANE ALTITUDE", false, D::kLength, "feet", "feet", 0, true, false, 0, S::kNone},
    {"PLANE ALT ABOVE GROUND", false, D::kLength, "feet", "feet", 0, true, false, 0, S::kAltitudeAboveGround},
    {"PLANE ALT ABOVE GROUND MINUS CG", false, D::kLength, "feet", "feet", 0, true, false, 0,
     S::kAltitudeAboveGroundMinusCg},
    {"GROUND ALTITUDE", false, D::kLength, "feet", "meters", 0, false, false, 0, S::kGroundAltitude},
    {"INDICATED ALTITUDE", false, D::kLength, "feet", "feet", 0, false, false, 0, S::kIndicatedAltitude},
    {"INDICATED ALTITUDE CALIBRATED", false, D::kLength, "feet", "feet", 0, false, false, 0,
     S::kIndicatedAltitude},
    {"PRESSURE ALTITUDE", false, D::kLength, "feet", "feet", 0, false, false, 0, S::kPressureAltitude},
    {"PLANE HEADING DEGREES TRUE", false, D::kAngle, "degrees", "radians", 0, true, false, 0, S::kNone},
    {"PLANE HEADING DEGREES MAGNETIC", false, D::kAngle, "degrees", "radians", 0, true, false, 0,
     S::kHeadingMagnetic},
    {"PLANE PITCH DEGREES", false, D::kAngle, "degrees", "radians", 0, true, false, 0, S::kNone},
    {"PLANE BANK DEGREES", false, D::kAngle, "degrees", "radians", 0, true, false, 0, S::kNone},
    {"MAGVAR", false, D::kAngle, "degrees", "degrees", 0, false, false, 0, S::kMagvar},
    {"AIRSPEED INDICATED", false, D::kSpeed, "knots", "knots", 0, true, false, 0, S::kNone},
    {"AIRSPEED TRUE", false, D::kSpeed, "knots", "knots", 0, true, false, 0, S::kNone},
    {"GROUND VELOCITY", false, D::kSpeed, "knots", "knots", 0, true, false, 0, S::kNone},
    {"VERTICAL SPEED", false, D::kSpeed, "feet per minute", "feet per second", 0, true, false, 0, S::kNone},
    {"SIM ON GROUND", false, D::kBool, "bool", "bool", 0, true, false, 0, S::kNone},
    {"COM ACTIVE FREQUENCY", false, D::kFrequency, "mhz", "mhz", 3, true, false, 0, S::kNone},
    {"COM STANDBY FREQUENCY", false, D::kFrequency, "mhz", "mhz", 3, true, false, 0, S::kNone},
    {"COM VOLUME", false, D::kPercent, "percent", "percent", 3, true, false, 80, S::kNone},
    {"COM STATUS", false, D::kNumber, "number", "number", 3, false, false, 0, S::kNone},
    {"COM TRANSMIT", false, D::kBool, "bool", "bool", 3, true, false, 0, S::kNone},
    {"TRANSPONDER CODE", false, D::kNumber, "bco16", "bco16", 1, true, false, 0x1200, S::kNone},
    {"TRANSPONDER STATE", false, D::kNumber, "enum", "enum", 1, true, false, 0, S::kNone},
    {"TRANSPONDER IDENT", false, D::kBool, "bool", "bool", 1, true, false, 0, S::kNone},
    {"KOHLSMAN SETTING MB", false, D::kPressure, "millibars", "millibars", 2, true, false, 1013.25, S::kNone},
    {"KOHLSMAN SETTING HG", false, D::kPressure, "millibars", "inhg", 2, true, false, 0, S::kKohlsmanHg},
    {"SEA LEVEL PRESSURE", false, D::kPressure, "millibars", "millibars", 0, true, true, 1013.25, S::kNone},
    {"AMBIENT WIND DIRECTION", false, D::kAngle, "degrees", "degrees", 0, true, true, 0, S::kNone},
    {"AMBIENT WIND VELOCITY", false, D::kSpeed, "knots", "knots", 0, true, true, 0, S::kNone},
    {"ZULU TIME", false, D::kTime, "seconds", "seconds", 0, false, true, 0, S::kZuluTime},
    {"LOCAL TIME", false, D::kTime, "seconds", "seconds", 0, false, true, 0, S::kLocalTime},
    {"ABSOLUTE TIME", false, D::kTime, "seconds", "seconds", 0, false, true, 0, S::kAbsoluteTime},
    {"ZULU DAY OF WEEK", false, D::kNumber, "number", "number", 0, false, true, 0, S::kZuluDayOfWeek},
    {"ZULU DAY OF YEAR", false, D::kNumber, "number", "number", 0, false, true, 0, S::kZuluDayOfYear},
    {"ZULU DAY OF MONTH", false, D::kNumber, "number", "number", 0, false, true, 0, S::kZuluDayOfMonth},
    {"ZULU MONTH OF YEAR", false, D::kNumber, "number", "number", 0, false, true, 0, S::kZuluMonth},
    {"ZULU YEAR", false, D::kNumber, "number", "number", 0, false, true, 0, S::kZuluYear},
    {"TIME OF DAY", false, D::kNumber, "enum", "enum", 0, false, true, 0, S::kTimeOfDay},
    {"CAMERA STATE", false, D::kNumber, "enum", "enum", 0, true, false, 2, S::kNone},
    {"DESIGN CRUISE ALT", false, D::kLength, "feet", "feet", 0, false, false, 0, S::kNone},
    {"ESTIMATED CRUISE SPEED", false, D::kSpeed, "knots", "knots", 0, false, false, 0, S::kNone},
    {"DESIGN SPEED CLIMB", false, D::kSpeed, "knots", "knots", 0, false, false, 0, S::kNone},
    {"DESIGN SPEED VS0", false, D::kSpeed, "knots", "knots", 0, false, false, 0, S::kNone},
    {"DESIGN SPEED VS1", false, D::kSpeed, "knots", "knots", 0, false, false, 0, S::kNone},
    {"DESIGN TAKEOFF SPEED", false, D::kSpeed, "knots", "knots", 0, false, false, 0, S::kNone},
    {"TYPICAL DESCENT RATE", false, D::kSpeed, "feet per minute", "feet per minute", 0, false, false, 0,
     S::kNone},
    {"WING SPAN", false, D::kLength, "feet", "feet", 0, false, false, 0, S::kNone},
    {"STATIC CG TO GROUND", false, D::kLength, "feet", "feet", 0, false, false, 0, S::kNone},
    {"STATIC PITCH", false, D::kAngle, "degrees", "radians", 0, false, false, 0, S::kNone},
    {"NUMBER OF ENGINES", false, D::kNumber, "number", "number", 0, false, false, 0, S::kNone},
    {"ATC TYPE", true, D::kNumber, "", "", 0, false, false, 0, S::kNone},
    {"ATC MODEL", true, D::kNumber, "", "", 0, false, false, 0, S::kNone},
    {"ATC ID", true, D::kNumber, "", "", 0, true, false, 0, S::kNone},
    {"ATC AIRLINE", true, D::kNumber, "", "", 0, true, false, 0, S::kNone},
    {"ATC FLIGHT NUMBER", true, D::kNumber, "", "", 0, true, false, 0, S::kNone},
    {"ATC HEAVY", false, D::kBool, "bool", "bool", 0, false, false, 0, S::kNone},
    {"TITLE", true, D::kNumber, "", "", 0, false, false, 0, S::kTitle},
    {"LIVERY NAME", true, D::kNumber, "", "", 0, false, false, 0, S::kLivery},
    {"AI TRAFFIC ASSIGNED PARKING", true, D::kNumber, "", "", 0, false, false, 0, S::kNone},
    {"GEAR HANDLE POSITION", false, D::kBool, "bool", "bool", 0, true, false, 1, S::kNone},
    {"GEAR LEFT POSITION", false, D::kPercent, "percent over 100", "percent over 100", 0, true, false, 1,
     S::kNone},
    {"GEAR RIGHT POSITION", false, D::kPercent, "percent over 100", "percent over 100", 0, true, false, 1,
     S::kNone},
    {"GEAR CENTER POSITION", false, D::kPercent, "percent over 100", "percent over 100", 0, true, false, 1,
     S::kNone},
    {"FLAPS HANDLE INDEX", false, D::kNumber, "number", "number", 0, true, false, 0, S::kNone},
    {"FLAPS HANDLE PERCENT", false, D::kPercent, "percent", "percent", 0, true, false, 0, S::kNone},
    {"TRAILING EDGE FLAPS LEFT PERCENT", false, D::kPercent, "percent", "percent", 0, true, false, 0,
     S::kNone},
    {"TRAILING EDGE FLAPS RIGHT PERCENT", false, D::kPercent, "percent", "percent", 0, true, false, 0,
     S::kNone},
    {"LEADING EDGE FLAPS LEFT PERCENT", false, D::kPercent, "percent", "percent", 0, true, false, 0,
     S::kNone},
    {"LEADING EDGE FLAPS RIGHT PERCENT", false, D::kPercent, "percent", "percent", 0, true, false, 0,
     S::kNone},
    {"SPOILERS HANDLE POSITION", false, D::kPercent, "percent", "percent", 0, true, false, 0, S::kNone},
    {"SPOILERS LEFT POSITION", false, D::kPercent, "percent", "percent", 0, true, false, 0, S::kNone},
    {"SPOILERS RIGHT POSITION", false, D::kPercent, "percent", "percent", 0, true, false, 0, S::kNone},
    {"SPOILERS ARMED", false, D::kBool, "bool", "bool", 0, true, false, 0, S::kNone},
    {"ELEVATOR DEFLECTION", false, D::kAngle, "degrees", "radians", 0, true, false, 0, S::kNone},
    {"RUDDER DEFLECTION", false, D::kAngle, "degrees", "radians", 0, true, false, 0, S::kNone},
    {"AILERON LEFT DEFLECTION", false, D::kAngle, "degrees", "radians", 0, true, false, 0, S::kNone},
    {"AILERON RIGHT DEFLECTION", false, D::kAngle, "degrees", "radians", 0, true, false, 0, S::kNone},
    {"TURB ENG N1", false, D::kPercent, "percent", "percent", 4, true, false, 0, S::kNone},
    {"TURB ENG N2", false, D::kPercent, "percent", "percent", 4, true, false, 0, S::kNone},
    {"GENERAL ENG THROTTLE LEVER POSITION", false, D::kPercent, "percent", "percent", 4, true, false, 0,
     S::kNone},
    {"GENERAL ENG COMBUSTION", false, D::kBool, "bool", "bool", 4, true, false, 0, S::kNone},
    {"TURB ENG JET THRUST", false, D::kForce, "pounds", "pounds", 4, true, false, 0, S::kNone},
    {"LIGHT NAV", false, D::kBool, "bool", "bool", 0, true, false, 0, S::kNone},
    {"LIGHT BEACON", false, D::kBool, "bool", "bool", 0, true, false, 0, S::kNone},
    {"LIGHT LANDING", false, D::kBool, "bool", "bool", 0, true, false, 0, S::kNone},
    {"LIGHT TAXI", false, D::kBool, "bool", "bool", 0, true, false, 0, S::kNone},
    {"LIGHT STROBE", false, D::kBool, "bool", "bool", 0, true, false, 0, S::kNone},
    {"IS LATITUDE LONGITUDE FREEZE ON", false, D::kBool, "bool", "bool", 0, false, false, 0,
     S::kFreezeLatLon},
    {"IS ALTITUDE FREEZE ON", false, D::kBool, "bool", "bool", 0, false, false, 0, S::kFreezeAltitude},
    {"IS ATTITUDE FREEZE ON", false, D::kBool, "bool", "bool", 0, false, false, 0, S::kFreezeAttitude},
    {"IS USER SIM", false, D::kBool, "bool", "bool", 0, false, false, 0, S::kIsUser},
};

}  // namespace

// A number that identifies a table variable together with its index. Each row owns a block of
// eight numbers: COM ACTIVE FREQUENCY is at position 19, so its index 2 gives 19 * 8 + 2 = 154,
// and COM STANDBY FREQUENCY at position 20 starts at 160. The largest index limit in the table is
// 4; a limit of 8 or more would run into the next row's block. Keys follow the table order, so
// inserting a row shifts the keys of all rows after it.
std::uint32_t VariableRef::key() const {
  // The subtraction is only defined when info points into kVariables. parseVariable() sets info
  // for table variables but not for "L:" ones, so those must not be asked for a key.
  const auto position = static_cast<std::uint32_t>(info - kVariables);
  return position * 8 + static_cast<std::uint32_t>(index);
}

// Scans the table from the top, ignoring case and outer blanks, and gives nullptr when no row
// matches. The name must come without an index: "COM VOLUME:1" is not found here, because
// parseVariable() is what removes the ":1".
const VariableInfo* findVariable(std::string_view name) {
  name = trim(name);
  for (const VariableInfo& info : kVariables) {
    if (equalsIgnoringCase(info.name, name)) return &info;
  }
  return nullptr;
}

// Chooses the unit for a variable's value from the unit the caller asked for, where nullptr means
// none was named. The result is nullptr when the variable cannot be expressed in the unit asked
// for, so callers must check it before converting.
const Unit* unitFor(const VariableInfo& info, const Unit* asked) {
  // Dereferenced below without a check, so the row's storage unit has to be a name that findUnit()
  // knows.
  const Unit* storage = findUnit(info.storageUnit);
  // A value stored without a dimension cannot be converted, so it goes out as stored and only a
  // generic unit or none is accepted. FLAPS HANDLE INDEX asked for in "bool" still yields
  // "number", while asking for it in "feet" yields nullptr.
  if (isGeneric(*storage)) return asked == nullptr || isGeneric(*asked) ? storage : nullptr;
  // With no real unit asked for, the variable's own unit applies, which can differ from the one it
  // is stored in. VERTICAL SPEED is stored in feet per minute but its own unit is feet per second,
  // so a stored 600 converts to 10.
  if (asked == nullptr || isGeneric(*asked)) return findUnit(info.ownUnit);
  // Any unit of the same dimension will do, since convert() only scales by the two factors. GROUND
  // ALTITUDE can be asked for in feet or meters, but not in knots.
  return asked->dimension == storage->dimension ? asked : nullptr;
}

// The position is not checked and must be below variableCount(); the two together let a caller
// walk the whole table.
const VariableInfo& variableAt(std::size_t position) {
  return kVariables[position];
}
// Taken from the array itself, so it follows when rows are added or removed.
std::size_t variableCount() {
  return std::size(kVariables);
}

// Accepts "NAME", "NAME:index" and "L:name", with blanks allowed around each part. Anything else
// gives nullopt: a name outside the table, an index that is not a whole number, or one outside the
// row's range.
std::optional<VariableRef> parseVariable(std::string_view text) {
  text = trim(text);
  // Tested before the index is split off, so a local name may itself contain a colon: "L:Foo:1"
  // becomes the local name "Foo:1". Local names are not looked up in the table and keep their
  // case. A bare "L:" is too short for this branch and fails below, because no digits follow its
  // colon.
  if (text.size() > 2 && (text[0] == 'L' || text[0] == 'l') && text[1] == ':') {
    VariableRef ref;
    ref.local = std::string(trim(text.substr(2)));
    if (ref.local.empty()) return std::nullopt;
    return ref;
  }
  std::string_view name = text;
  int index = 0;
  // Only the last colon separates an index. In "COM VOLUME:1:2" the name part is therefore "COM
  // VOLUME:1", which matches no row.
  if (auto colon = text.rfind(':'); colon != std::string_view::npos) {
    name = trim(text.substr(0, colon));
    std::string_view digits = trim(text.substr(colon + 1));
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // The number must use up all the text after the colon. "2x" stops early, an empty index has
    // nothing to read and a value too large for int reports an error, so all three are refused.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  }
  const VariableInfo* info = findVariable(name);
  if (info == nullptr) return std::nullopt;
  VariableRef ref;
  ref.info = info;
  if (info->maxIndex == 0) {
    // The sizes differ only when a colon was cut off above, so this detects an index even if it is
    // 0: "PLANE ALTITUDE:0" is refused just like "PLANE ALTITUDE:1".
    if (name.size() != text.size()) return std::nullopt;  // an index on a variable that has none
    return ref;
  }
  // An indexed variable named without an index means its first one, so "COM VOLUME" equals "COM
  // VOLUME:1". A written 0 is not replaced and fails the next check.
  if (name.size() == text.size()) index = 1;
  // Indexes start at 1 and include the limit: with a limit of 4, "TURB ENG N1:4" passes while
  // ":0", ":5" and ":-1" do not.
  if (index < 1 || index > info->maxIndex) return std::nullopt;
  ref.index = index;
  return ref;
}

// For names the caller expects to exist: a name that does not parse throws std::logic_error
// instead of returning an empty result. The returned reference stays valid after the lock is gone,
// because entries are never erased and a std::map does not move its elements when others are
// added.
const VariableRef& knownVariable(std::string_view name) {
  static std::mutex mutex;
  // std::less<> lets find() compare a string_view directly, so a hit builds no temporary string.
  // Keys are the texts exactly as passed, so two spellings of one variable get separate but
  // equivalent entries.
  static std::map<std::string, VariableRef, std::less<>> cache;
  // Held through lookup, parsing and insertion, since another thread's insertion during find()
  // would be a data race on the map.
  std::lock_guard lock(mutex);
  auto it = cache.find(name);
  if (it == cache.end()) {
    auto parsed = parseVariable(name);
    // Thrown before anything is stored, so a bad name leaves the cache unchanged and is parsed
    // again on the next call.
    if (!parsed) throw std::logic_error("unknown variable " + std::string(name));
    it = cache.emplace(std::string(name), *parsed).first;
  }
  return it->second;
}

}  // namespace simhost
