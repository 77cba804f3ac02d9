// The simulation variables the host knows, with their kinds, units and limits.
#ifndef SIMHOST_VARIABLES_H
#define SIMHOST_VARIABLES_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "units.h"

namespace simhost {

// Variables whose value is computed from others rather than stored.
enum class Special {
  kNone,
  kAltitudeAboveGround,
  kAltitudeAboveGroundMinusCg,
  kGroundAltitude,
  kIndicatedAltitude,
  kPressureAltitude,
  kHeadingMagnetic,
  kMagvar,
  kKohlsmanHg,
  kZuluTime,
  kLocalTime,
  kAbsoluteTime,
  kZuluDayOfWeek,
  kZuluDayOfYear,
  kZuluDayOfMonth,
  kZuluMonth,
  kZuluYear,
  kTimeOfDay,
  kFreezeLatLon,
  kFreezeAltitude,
  kFreezeAttitude,
  kIsUser,
  kTitle,
  kLivery,
};

struct VariableInfo {
  std::string_view name;
  bool text;                     // a string variable
  Dimension dimension;           // of a number variable
  std::string_view storageUnit;  // the unit its value is kept in
  std::string_view ownUnit;      // the unit "" stands for
  int maxIndex;                  // 0: not indexed; otherwise ":1" to ":maxIndex" (no index means 1)
  bool settable;
  bool world;  // one value for every object (time, weather)
  double initial;
  Special special;
};

// A variable named in a request: a catalogued variable with its index, or an "L:" local variable.
struct VariableRef {
  const VariableInfo* info = nullptr;  // nullptr for a local variable
  int index = 0;
  std::string local;  // the local variable's name without "L:"

  [[nodiscard]] bool isLocal() const { return info == nullptr; }
  [[nodiscard]] bool isText() const { return info != nullptr && info->text; }
  // Key of the value in an object's store.
  [[nodiscard]] std::uint32_t key() const;
};

// Parses "NAME", "NAME:INDEX" or "L:NAME" without regard to case; nothing for an unknown variable or
// an index outside its range.
std::optional<VariableRef> parseVariable(std::string_view text);
// A variable the host names itself ("PLANE LATITUDE"), parsed once; throws std::logic_error for a
// name the table does not have. Safe from any thread.
const VariableRef& knownVariable(std::string_view name);
const VariableInfo* findVariable(std::string_view name);
// The unit a value of the variable is read or written in: the asked one, or the variable's own for
// nullptr ("") and the dimensionless units; nullptr when the asked unit measures something else.
const Unit* unitFor(const VariableInfo& info, const Unit* asked);
const VariableInfo& variableAt(std::size_t position);
std::size_t variableCount();

}  // namespace simhost

#endif  // SIMHOST_VARIABLES_H
