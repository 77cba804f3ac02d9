// Reading and writing variables: stored values, the ones computed from others (altitudes above
// ground, magnetic headings, times of day), units, "L:" variables.
#include "world.h"

#include <cmath>

#include "text_util.h"
#include "units.h"

namespace simhost {
namespace {

// Altimeter: about 27.3 feet for each millibar near sea level.
constexpr double kFeetPerMillibar = 27.3;
// Standard sea level pressure in millibars, the reference for pressure altitude.
constexpr double kStandardPressure = 1013.25;
// 719162 days of 86400 seconds, counted in the Gregorian calendar extended back to year 1.
constexpr double kSecondsFrom0001To1970 = 62135596800.0;

}  // namespace

// Needs a catalogued variable, as info is dereferenced. A value that was not written yet reads as
// the table's initial one. Computed variables are not worked out here; that is left to
// readSpecial().
double World::stored(const SimObject& object, const VariableRef& variable) const {
  const auto& store = variable.info->world ? worldNumbers_ : object.numbers;
  auto it = store.find(variable.key());
  return it == store.end() ? variable.info->initial : it->second;
}

// Writing a world variable through one object changes it for all of them. Booleans are reduced to
// 0 or 1, so 5 is kept as 1. The settable flag is not looked at; writeNumber() checks it first.
void World::store(SimObject& object, const VariableRef& variable, double value) {
  if (variable.info->dimension == Dimension::kBool) value = value != 0 ? 1 : 0;
  (variable.info->world ? worldNumbers_ : object.numbers)[variable.key()] = value;
}

double World::value(const SimObject& object, std::string_view variable) const {
  const VariableRef& ref = knownVariable(variable);
  return ref.info->special == Special::kNone ? stored(object, ref) : readSpecial(object, ref);
}

// Meant for stored variables: a number put under a computed one would not be read back, because
// value() takes those from readSpecial().
void World::set(SimObject& object, std::string_view variable, double value) {
  store(object, knownVariable(variable), value);
}

// Inputs come from stored() rather than value(), so one computed variable cannot call for another
// and recurse. The airport search is left to the cases that need it, since it goes through the
// whole list.
double World::readSpecial(const SimObject& object, const VariableRef& variable) const {
  const double latitude = stored(object, knownVariable("PLANE LATITUDE"));
  const double longitude = stored(object, knownVariable("PLANE LONGITUDE"));
  const double altitude = stored(object, knownVariable("PLANE ALTITUDE"));
  const double seaLevel = stored(object, knownVariable("SEA LEVEL PRESSURE"));
  // floor() rather than truncation keeps times before 1970 right: one second before it is day -1
  // with a Zulu time of 86399.
  const double days = std::floor(unixTime_ / 86400.0);
  const double localSeconds = unixTime_ + scenario_.localOffsetHours * 3600.0;
  const CivilDate date = civilFromDays(static_cast<std::int64_t>(days));
  switch (variable.info->special) {
    case Special::kNone:
      return stored(object, variable);
    case Special::kAltitudeAboveGround:
      return altitude - groundElevationFeet(latitude, longitude);
    case Special::kAltitudeAboveGroundMinusCg:
      return altitude - groundElevationFeet(latitude, longitude) -
             stored(object, knownVariable("STATIC CG TO GROUND"));
    case Special::kGroundAltitude:
      return groundElevationFeet(latitude, longitude);
    // Only the first altimeter counts. Set to 1023.25 with a sea level pressure of 1013.25, it
    // reads 10 * 27.3 = 273 feet too high.
    case Special::kIndicatedAltitude:
      return altitude +
             (stored(object, knownVariable("KOHLSMAN SETTING MB:1")) - seaLevel) * kFeetPerMillibar;
    case Special::kPressureAltitude:
      return altitude + (kStandardPressure - seaLevel) * kFeetPerMillibar;
    // East variation is positive and is subtracted: true heading 5 with variation 10 gives -5,
    // wrapped to 355.
    case Special::kHeadingMagnetic:
      return wrap360(stored(object, knownVariable("PLANE HEADING DEGREES TRUE")) -
                     magvarAt(latitude, longitude));
    case Special::kMagvar:
      return magvarAt(latitude, longitude);
    // Shares the value of the millibar setting with the same index, so the two cannot disagree.
    // The reference is copied because knownVariable() returns a shared constant. The number stays
    // in the millibar variable's storage unit, which this variable must therefore use too.
    case Special::kKohlsmanHg: {
      VariableRef mb = knownVariable("KOHLSMAN SETTING MB");
      mb.index = variable.index;
      return stored(object, mb);
    }
    case Special::kZuluTime:
      return unixTime_ - days * 86400.0;
    case Special::kLocalTime:
      return localSeconds - std::floor(localSeconds / 86400.0) * 86400.0;
    case Special::kAbsoluteTime:
      return unixTime_ + kSecondsFrom0001To1970;
    // Sunday is 0, so day 0 gives 4. Adding 7 and taking the remainder again keeps earlier days
    // from going negative: day -5 gives -1, then 6, a Saturday.
    case Special::kZuluDayOfWeek:
      return static_cast<double>(((static_cast<std::int64_t>(days) + 4) % 7 + 7) %
                                 7);  // 1970-01-01 was a Thursday
    // The added 1 makes January 1 day 1, so February 1 is day 32.
    case Special::kZuluDayOfYear:
      return days - static_cast<double>(daysFromCivil(date.year, 1, 1)) + 1;
    case Special::kZuluDayOfMonth:
      return date.day;
    case Special::kZuluMonth:
      return date.month;
    case Special::kZuluYear:
      return date.year;
    // Uses the scenario's local offset, not the longitude. Each range includes its start and
    // excludes its end, so 7:00 exactly is day.
    case Special::kTimeOfDay: {
      const double hour = (localSeconds - std::floor(localSeconds / 86400.0) * 86400.0) / 3600.0;
      if (hour >= 5 && hour < 7) return 0;    // dawn
      if (hour >= 7 && hour < 18) return 1;   // day
      if (hour >= 18 && hour < 20) return 2;  // dusk
      return 3;                               // night
    }
    case Special::kFreezeLatLon:
      return object.frozenLatLon ? 1 : 0;
    case Special::kFreezeAltitude:
      return object.frozenAltitude ? 1 : 0;
    case Special::kFreezeAttitude:
      return object.frozenAttitude ? 1 : 0;
    case Special::kIsUser:
      return object.kind == ObjectKind::kUser ? 1 : 0;
    // These have no number; readString() returns their text.
    case Special::kTitle:
    case Special::kLivery:
      return 0;
  }
  return 0;
}

// out is written only when the result is kOk. Local variables belong to the whole world, so the
// object plays no part for them, and one not yet written reads as 0.
Access World::readNumber(const SimObject& object, const VariableRef& variable, const Unit* unit,
                         double& out) const {
  if (variable.isLocal()) {
    auto it = locals_.find(upper(variable.local));
    const double base = it == locals_.end() ? 0.0 : it->second;
    // Locals are kept multiplied by the unit's factor. Written as 10 in a unit of factor 0.5, the
    // store holds 5; the same unit reads 10 again, and no unit reads 5.
    out = unit == nullptr ? base : base / unit->factor;
    return Access::kOk;
  }
  if (variable.info->text) return Access::kWrongKind;
  // Dereferenced below without a check, so the table must name a unit findUnit() knows for number
  // variables.
  const Unit* storage = findUnit(variable.info->storageUnit);
  const Unit* target = unitFor(*variable.info, unit);
  if (target == nullptr) return Access::kIncompatibleUnit;
  out = convert(readSpecial(object, variable), *storage, *target);
  return Access::kOk;
}

// Local variables hold numbers, so they give an empty string, as does a text that was not set.
std::string World::readString(const SimObject& object, const VariableRef& variable) const {
  if (variable.info == nullptr) return {};
  if (variable.info->special == Special::kTitle) return object.title;
  if (variable.info->special == Special::kLivery) return object.livery;
  auto it = object.strings.find(variable.key());
  return it == object.strings.end() ? std::string() : it->second;
}

// The checks run before the store is touched, so a refused write changes nothing. A wrong kind is
// reported ahead of read-only, and read-only ahead of a wrong unit.
Access World::writeNumber(SimObject& object, const VariableRef& variable, const Unit* unit, double value) {
  if (variable.isLocal()) {
    locals_[upper(variable.local)] = unit == nullptr ? value : value * unit->factor;
    return Access::kOk;
  }
  if (variable.info->text) return Access::kWrongKind;
  if (!variable.info->settable) return Access::kReadOnly;
  const Unit* storage = findUnit(variable.info->storageUnit);
  const Unit* source = unitFor(*variable.info, unit);
  if (source == nullptr) return Access::kIncompatibleUnit;
  const double converted = convert(value, *source, *storage);
  const double latitude = stored(object, knownVariable("PLANE LATITUDE"));
  const double longitude = stored(object, knownVariable("PLANE LONGITUDE"));
  // A computed variable is written by solving for the stored one behind it. Over ground at 328
  // feet, a height of 1000 sets the altitude to 1328, which reads back as 1000.
  switch (variable.info->special) {
    case Special::kAltitudeAboveGround:
      set(object, "PLANE ALTITUDE", groundElevationFeet(latitude, longitude) + converted);
      return Access::kOk;
    case Special::kAltitudeAboveGroundMinusCg:
      set(object, "PLANE ALTITUDE",
          groundElevationFeet(latitude, longitude) + stored(object, knownVariable("STATIC CG TO GROUND")) +
              converted);
      return Access::kOk;
    // Reverses the subtraction made when reading: magnetic 355 with variation 10 gives 365,
    // wrapped to a true heading of 5.
    case Special::kHeadingMagnetic:
      set(object, "PLANE HEADING DEGREES TRUE", wrap360(converted + magvarAt(latitude, longitude)));
      return Access::kOk;
    case Special::kKohlsmanHg: {
      VariableRef mb = knownVariable("KOHLSMAN SETTING MB");
      mb.index = variable.index;
      store(object, mb, converted);
      return Access::kOk;
    }
    default:
      store(object, variable, converted);
      return Access::kOk;
  }
}

// A local variable has no info, so the null test must come first. The text is copied, so the
// caller's buffer need not outlive the call.
Access World::writeString(SimObject& object, const VariableRef& variable, std::string_view value) {
  if (variable.info == nullptr || !variable.info->text) return Access::kWrongKind;
  if (!variable.info->settable) return Access::kReadOnly;
  object.strings[variable.key()] = std::string(value);
  return Access::kOk;
}

}  // namespace simhost
