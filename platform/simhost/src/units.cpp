/*
 * Keeps one table of unit names and the lookup that searches it. Each entry pairs a dimension with
 * a factor to that dimension's base unit, which lets convert go between two units by multiplying
 * by one factor and dividing by the other. The table is constant and lives as long as the program,
 * so a pointer from findUnit can be stored without being owned.
 */
#include "units.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <numbers>

#include "text_util.h"

namespace simhost {
namespace {

using D = Dimension;

// Bases: metre, degree, knot, hertz, percent, second, millibar, pound of force.
constexpr double kFoot = 0.3048;
// Degrees in one radian, about 57.296.
constexpr double kRadian = 180.0 / std::numbers::pi;
// Knots in one metre per second, about 1.94384. A foot per minute is then 0.3048 * 1.94384 / 60,
// about 0.0098747 knots.
constexpr double kMetrePerSecond = 3600.0 / 1852.0;

// Factors lead towards the base unit: 0.5 "percent over 100" times 100 is 50 percent. They compare
// only within one dimension, which convert does not check. Synonyms are separate entries, so
// compare dimension and factor, not pointers, to see whether two units are the same.
constexpr std::array kUnits = {
    Unit{"number", D::kNumber, 1},
    Unit{"numbers", D::kNumber, 1},
    Unit{"enum", D::kNumber, 1},
    Unit{"mask", D::kNumber, 1},
    Unit{"flags", D::kNumber, 1},
    Unit{"bco16", D::kNumber, 1},
    Unit{"position", D::kNumber, 1},
    Unit{"bool", D::kBool, 1},
    Unit{"boolean", D::kBool, 1},
    Unit{"feet", D::kLength, kFoot},
    Unit{"foot", D::kLength, kFoot},
    Unit{"ft", D::kLength, kFoot},
    Unit{"meters", D::kLength, 1},
    Unit{"meter", D::kLength, 1},
    Unit{"metres", D::kLength, 1},
    Unit{"metre", D::kLength, 1},
    Unit{"m", D::kLength, 1},
    Unit{"centimeters", D::kLength, 0.01},
    Unit{"millimeters", D::kLength, 0.001},
    Unit{"kilometers", D::kLength, 1000},
    Unit{"km", D::kLength, 1000},
    Unit{"inches", D::kLength, 0.0254},
    Unit{"nautical miles", D::kLength, 1852},
    Unit{"nmiles", D::kLength, 1852},
    Unit{"nm", D::kLength, 1852},
    Unit{"miles", D::kLength, 1609.344},
    Unit{"degrees", D::kAngle, 1},
    Unit{"degree", D::kAngle, 1},
    Unit{"radians", D::kAngle, kRadian},
    Unit{"radian", D::kAngle, kRadian},
    Unit{"knots", D::kSpeed, 1},
    Unit{"knot", D::kSpeed, 1},
    Unit{"kts", D::kSpeed, 1},
    Unit{"kt", D::kSpeed, 1},
    Unit{"meters per second", D::kSpeed, kMetrePerSecond},
    Unit{"m/s", D::kSpeed, kMetrePerSecond},
    Unit{"feet per second", D::kSpeed, kFoot* kMetrePerSecond},
    Unit{"feet per minute", D::kSpeed, kFoot* kMetrePerSecond / 60},
    Unit{"ft/min", D::kSpeed, kFoot* kMetrePerSecond / 60},
    Unit{"kilometers per hour", D::kSpeed, 1000.0 / 1852.0},
    Unit{"kph", D::kSpeed, 1000.0 / 1852.0},
    Unit{"miles per hour", D::kSpeed, 1609.344 / 1852.0},
    Unit{"mph", D::kSpeed, 1609.344 / 1852.0},
    Unit{"hz", D::kFrequency, 1},
    Unit{"hertz", D::kFrequency, 1},
    Unit{"khz", D::kFrequency, 1e3},
    Unit{"kilohertz", D::kFrequency, 1e3},
    Unit{"mhz", D::kFrequency, 1e6},
    Unit{"megahertz", D::kFrequency, 1e6},
    Unit{"percent", D::kPercent, 1},
    Unit{"percent over 100", D::kPercent, 100},
    Unit{"percentage", D::kPercent, 1},
    Unit{"seconds", D::kTime, 1},
    Unit{"second", D::kTime, 1},
    Unit{"sec", D::kTime, 1},
    Unit{"minutes", D::kTime, 60},
    Unit{"minute", D::kTime, 60},
    Unit{"hours", D::kTime, 3600},
    Unit{"hour", D::kTime, 3600},
    Unit{"days", D::kTime, 86400},
    Unit{"millibars", D::kPressure, 1},
    Unit{"millibar", D::kPressure, 1},
    Unit{"mbar", D::kPressure, 1},
    Unit{"hectopascals", D::kPressure, 1},
    Unit{"hpa", D::kPressure, 1},
    Unit{"pascals", D::kPressure, 0.01},
    Unit{"inhg", D::kPressure, 33.8638866667},
    Unit{"inches of mercury", D::kPressure, 33.8638866667},
    Unit{"psi", D::kPressure, 68.9475729318},
    Unit{"pounds", D::kForce, 1},
    Unit{"pound", D::kForce, 1},
    Unit{"lbs", D::kForce, 1},
    Unit{"newtons", D::kForce, 0.224808943},
};

}  // namespace

const Unit* findUnit(std::string_view name) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  if (name.empty()) return nullptr;
  // The whole name has to match, inner blanks included: "Feet Per Minute" is found, "feet/minute"
  // is not.
  for (const Unit& unit : kUnits) {
    if (equalsIgnoringCase(unit.name, name)) return &unit;
  }
  return nullptr;
}

}  // namespace simhost
