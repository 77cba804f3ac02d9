/*
 * Subscribes to the user's aircraft as one SimConnect data definition of 27 variables, decodes
 * each 696-byte sample and renders it as JSON. Registration fixes the byte layout, the decoder
 * walks that layout from front to back, and the JSON functions work on the decoded record alone.
 * Adding, removing or moving a variable therefore means changing the table, the decoder and
 * kRawSize together. One value, the zulu time, is not kept as received but split into an hour and
 * a minute.
 */
#include "sim_types/airplane_data.h"

#include <array>
#include <cmath>
#include <limits>

#include "utils/byte_reader.h"
#include "utils/json_writer.h"

namespace aerohub {
namespace {

// Carries a type for each variable because the block mixes widths: the type decides how many bytes
// a value takes and so where the next one starts.
struct Variable {
  std::string_view name;
  std::string_view unit;
  DataType type;
};

// Registration order is the order of the block.
constexpr std::array<Variable, 27> kVariables{{
    {"PLANE LATITUDE", "degrees", DataType::Float64},
    {"PLANE LONGITUDE", "degrees", DataType::Float64},
    {"INDICATED ALTITUDE CALIBRATED", "feet", DataType::Float64},
    {"PRESSURE ALTITUDE", "feet", DataType::Float64},
    {"PLANE HEADING DEGREES TRUE", "degrees", DataType::Float64},
    {"PLANE HEADING DEGREES MAGNETIC", "degrees", DataType::Float64},
    {"COM ACTIVE FREQUENCY:1", "Mhz", DataType::Float64},
    {"COM ACTIVE FREQUENCY:2", "Mhz", DataType::Float64},
    {"TRANSPONDER CODE:1", "", DataType::Float64},
    {"AIRSPEED INDICATED", "knots", DataType::Float64},
    {"GROUND VELOCITY", "knots", DataType::Float64},
    {"DESIGN CRUISE ALT", "feet", DataType::Float64},
    {"ESTIMATED CRUISE SPEED", "knots", DataType::Float64},
    {"DESIGN SPEED CLIMB", "knots", DataType::Float64},
    {"DESIGN SPEED VS0", "knots", DataType::Float64},
    {"DESIGN SPEED VS1", "knots", DataType::Float64},
    {"DESIGN TAKEOFF SPEED", "knots", DataType::Float64},
    {"TYPICAL DESCENT RATE", "feet per minute", DataType::Float64},
    {"WING SPAN", "meters", DataType::Float64},
    {"TIME OF DAY", "", DataType::Float64},
    {"ZULU TIME", "number", DataType::Float64},
    {"ZULU DAY OF WEEK", "number", DataType::Int32},
    {"CAMERA STATE", "", DataType::Int32},
    {"SIM ON GROUND", "", DataType::Bool},
    {"ATC HEAVY", "", DataType::Bool},
    {"ATC TYPE", "", DataType::String},
    {"ATC MODEL", "", DataType::String},
}};

// Bytes taken by each text in the block, whatever the length of its content. The 21 doubles end at
// 168 and the four 32-bit values at 184, so the texts start at 184 and 440 and the block ends at
// 696.
constexpr std::size_t kTextWidth = 256;

// Converting a NaN or an out-of-range double to an integer is undefined behaviour in C++, so those
// inputs are settled before the cast. NaN needs its own test because it compares false with both
// limits. For example, 3e9 gives 2147483647 and -1.9 gives -1.
std::int32_t saturatingTruncate(double v) {
  if (std::isnan(v)) return 0;
  if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(v);  // truncates toward zero
}

}  // namespace

// 45296 seconds is 12.58 hours and gives 12. The result is not wrapped at 24: 90000 seconds gives
// 25.
std::int32_t zuluHour(double zuluSeconds) {
  return saturatingTruncate(zuluSeconds / 3600.0);
}

// The remainder within the hour is taken first: 45296 leaves 2096 seconds, which is 34.93 minutes
// and gives 34. fmod keeps the sign of its input, so -90 gives -1. An infinite input makes fmod
// return NaN, so the minute is 0 while zuluHour saturates.
std::int32_t zuluMinute(double zuluSeconds) {
  return saturatingTruncate(std::fmod(zuluSeconds, 3600.0) / 60.0);
}

AirplaneData decodeAirplaneData(std::span<const std::byte, AirplaneData::kRawSize> raw) {
  ByteReader r(raw);
  AirplaneData d;
  d.latitude = r.f64();
  d.longitude = r.f64();
  d.altitude = r.f64();
  d.pressure_altitude = r.f64();
  d.heading_true = r.f64();
  d.heading_magnetic = r.f64();
  d.com1_frequency = r.f64();
  d.com2_frequency = r.f64();
  d.transponder1_code = r.f64();
  d.airspeed_knots = r.f64();
  d.ground_velocity = r.f64();
  d.design_cruise_altitude = r.f64();
  d.design_cruise_speed = r.f64();
  d.design_climb_speed = r.f64();
  d.design_vs0_speed = r.f64();
  d.design_vs1_speed = r.f64();
  d.design_takeoff_speed = r.f64();
  d.design_descent_rate = r.f64();
  d.design_wing_span = r.f64();
  d.time_of_day = r.f64();
  // Read once into a local because both the hour and the minute come from it; a second read would
  // consume the bytes of the next variable.
  const double zulu = r.f64();
  d.zulu_hour = zuluHour(zulu);
  d.zulu_minute = zuluMinute(zulu);
  d.zulu_day_of_week = r.i32();
  d.camera_state = r.i32();
  // Bool variables take four bytes in the block, like the integers before them, and any non-zero
  // value counts as true.
  d.sim_on_ground = r.i32() != 0;
  d.atc_heavy = r.i32() != 0;
  d.atc_type = r.text(kTextWidth);
  d.atc_model = r.text(kTextWidth);
  return d;
}

Result<AirplaneData, SimConnectError> toAirplaneData(const notification::Object& object) {
  auto bytes = recordBytes(object, AirplaneData::kQualifiedName, AirplaneData::kRawSize);
  if (!bytes) return bytes.error();
  return decodeAirplaneData(bytes.value().first<AirplaneData::kRawSize>());
}

// Follows the field order of the struct, not that of the block: atc_heavy is decoded before the
// two texts but written after them.
std::string airplaneDataJson(const AirplaneData& d) {
  JsonWriter w;
  w.beginObject()
      .field("latitude", d.latitude)
      .field("longitude", d.longitude)
      .field("altitude", d.altitude)
      .field("pressure_altitude", d.pressure_altitude)
      .field("heading_true", d.heading_true)
      .field("heading_magnetic", d.heading_magnetic)
      .field("com1_frequency", d.com1_frequency)
      .field("com2_frequency", d.com2_frequency)
      .field("transponder1_code", d.transponder1_code)
      .field("airspeed_knots", d.airspeed_knots)
      .field("ground_velocity", d.ground_velocity)
      .field("design_cruise_altitude", d.design_cruise_altitude)
      .field("design_cruise_speed", d.design_cruise_speed)
      .field("design_climb_speed", d.design_climb_speed)
      .field("design_vs0_speed", d.design_vs0_speed)
      .field("design_vs1_speed", d.design_vs1_speed)
      .field("design_takeoff_speed", d.design_takeoff_speed)
      .field("design_descent_rate", d.design_descent_rate)
      .field("design_wing_span", d.design_wing_span)
      .field("time_of_day", d.time_of_day)
      .field("zulu_hour", d.zulu_hour)
      .field("zulu_minute", d.zulu_minute)
      .field("zulu_day_of_week", d.zulu_day_of_week)
      .field("camera_state", d.camera_state)
      .field("sim_on_ground", d.sim_on_ground)
      .field("atc_type", std::string_view(d.atc_type))
      .field("atc_model", std::string_view(d.atc_model))
      .field("atc_heavy", d.atc_heavy)
      .endObject();
  return w.take();
}

std::string ownselfDataMessage(const AirplaneData& data) {
  JsonWriter w;
  // The record is already JSON text, so it goes in raw and the payload becomes a nested object
  // instead of a quoted string.
  w.beginObject().field("response", "OwnselfData").key("payload").raw(airplaneDataJson(data)).endObject();
  return w.take();
}

Result<void, SimConnectError> registerOwnAircraft(SimConnect& connection) {
  for (const Variable& v : kVariables) {
    auto added = connection.addDataVariable(AirplaneData::kDefinitionId, v.name, v.unit, v.type);
    if (!added) return added.error();
  }
  // Reached only when all variables were added, so a partly filled definition is not requested
  // from here. Object 0 is SimConnect's identifier for the user's own aircraft. The outcome of
  // this request is the outcome of the whole registration.
  return connection.requestObjectData(AirplaneData::kRequestId, AirplaneData::kDefinitionId, 0,
                                      Period::Second, 0, 0);
}

}  // namespace aerohub
