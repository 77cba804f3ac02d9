// Units of simulation variables and their conversions.
#ifndef SIMHOST_UNITS_H
#define SIMHOST_UNITS_H

#include <cmath>
#include <string_view>

namespace simhost {

enum class Dimension {
  kNumber,
  kBool,
  kLength,
  kAngle,
  kSpeed,
  kFrequency,
  kPercent,
  kTime,
  kPressure,
  kForce
};

struct Unit {
  std::string_view name;
  Dimension dimension;
  double factor;  // value in the dimension's base unit = value in this unit * factor
};

// The unit of that name, matched without regard to case or surrounding blanks; nullptr when unknown.
// The empty name is not a unit: callers read it as "the variable's own unit".
const Unit* findUnit(std::string_view name);

// Dimensionless units ("number", "Bool", "enum" ...) stand for the variable's own unit.
inline bool isGeneric(const Unit& unit) {
  return unit.dimension == Dimension::kNumber || unit.dimension == Dimension::kBool;
}

inline double convert(double value, const Unit& from, const Unit& to) {
  return value * from.factor / to.factor;
}

// An angle in degrees brought into [0, 360).
inline double wrap360(double degrees) {
  const double value = std::fmod(degrees, 360.0);
  return value < 0 ? value + 360.0 : value;
}

}  // namespace simhost

#endif  // SIMHOST_UNITS_H
