/*
 * Reads single values out of parsed JSON for the field tables, checking type and range before
 * narrowing. Each reader returns the value or a text that starts with the place it was given.
 */
#include "sim_types/record_layout.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace aerohub::layout {

// The pointer refers into the given object and is valid only while that stays alive and unchanged.
// A key holding null is found, so null means absent only.
const Json* findKey(const Json& object, std::string_view key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::string missing(const std::string& where, std::string_view key) {
  return where + ": missing key \"" + std::string(key) + "\"";
}

// Non-finite values are written as null, so null reads back as NaN.
Result<double, std::string> readDouble(const Json& v, const std::string& where) {
  if (v.is_null()) return std::numeric_limits<double>::quiet_NaN();
  if (!v.is_number()) return where + ": expected a number";
  return v.get<double>();
}

Result<float, std::string> readFloat(const Json& v, const std::string& where) {
  auto d = readDouble(v, where);
  if (!d) return d.error();
  const double x = d.value();
  if (std::isnan(x)) return std::numeric_limits<float>::quiet_NaN();
  // Anything that rounds to a finite single is accepted (the shortest text of FLT_MAX reads as a
  // double slightly above it); beyond that the value cannot be a single.
  constexpr double kRoundsToInfinity = 0x1.ffffffp127;
  if (std::fabs(x) >= kRoundsToInfinity) return where + ": number out of single-precision range";
  // Values just above FLT_MAX, such as 3.4028235e38, are clamped so that the cast below sees only
  // the finite range.
  if (x > FLT_MAX) return FLT_MAX;
  if (x < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(x);
}

Result<std::int32_t, std::string> readInt32(const Json& v, const std::string& where) {
  // The library counts unsigned values as integers too, so they are tested first. 2147483648 fails
  // here, while -2147483648 passes through the signed branch.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
      return static_cast<std::int32_t>(u);
    }
  } else if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    if (i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max()) {
      return static_cast<std::int32_t>(i);
    }
  }
  return where + ": expected a signed 32-bit integer";
}

Result<std::uint32_t, std::string> readUint32(const Json& v, const std::string& where) {
  // Parsed negatives are stored as signed and fall through to the error, as does 5.0, which is
  // stored as floating point.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u <= std::numeric_limits<std::uint32_t>::max()) return static_cast<std::uint32_t>(u);
  }
  return where + ": expected an unsigned 32-bit integer";
}

Result<OwnedText, std::string> readText(const Json& v, const std::string& where) {
  // Null is an error here; OptionalText handles it before calling.
  if (!v.is_string()) return where + ": expected a string";
  return OwnedText{v.get<std::string>()};
}

}  // namespace aerohub::layout
