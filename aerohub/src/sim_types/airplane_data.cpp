/*
 * Maps the user's aircraft between the simulator's packed reply, the record and its JSON, with one
 * table driving registration, decoding and writing. Most entries pair one variable with one
 * member; the zulu time is the exception, one incoming double that fills two members. Registering
 * the variables and subscribing to them happen in one call, after which samples arrive as object
 * notifications for the conversion to decode.
 */
#include "sim_types/airplane_data.h"

#include <cmath>
#include <limits>
#include <tuple>

#include "sim_types/record_layout.h"

namespace aerohub {
namespace {

// The zulu time arrives as seconds since midnight and is kept as its hour and minute.
struct ZuluClock {
  // One double is taken from the reply, although two members are filled from it.
  static constexpr std::size_t kWidth = 8;
  std::string_view source;
  std::string_view unit;

  static constexpr DataType dataType() { return DataType::Float64; }

  // The hour stands for the pair when a member's place in the record is needed; the minute follows
  // it directly in the struct.
  [[nodiscard]] static const void* firstMember(const AirplaneData& d) { return &d.zulu_hour; }
  // Reads the double once and derives both parts from it: 45296 seconds gives hour 12 and minute
  // 34.
  static void decode(ByteReader& r, AirplaneData& d) {
    const double zulu = r.f64();
    d.zulu_hour = zuluHour(zulu);
    d.zulu_minute = zuluMinute(zulu);
  }
  static void write(JsonWriter& w, const AirplaneData& d) {
    w.field("zulu_hour", d.zulu_hour).field("zulu_minute", d.zulu_minute);
  }
};

}  // namespace

template <>
struct Layout<AirplaneData> {
  using R = AirplaneData;
  // This is the order of the reply, not of the JSON: ATC HEAVY comes before the two texts here,
  // while its member is the last one in the struct. Moving an entry moves its bytes in the reply.
  static constexpr auto kFields = std::tuple{
      layout::var("PLANE LATITUDE", "degrees", "latitude", &R::latitude),
      layout::var("PLANE LONGITUDE", "degrees", "longitude", &R::longitude),
      layout::var("INDICATED ALTITUDE CALIBRATED", "feet", "altitude", &R::altitude),
      layout::var("PRESSURE ALTITUDE", "feet", "pressure_altitude", &R::pressure_altitude),
      layout::var("PLANE HEADING DEGREES TRUE", "degrees", "heading_true", &R::heading_true),
      layout::var("PLANE HEADING DEGREES MAGNETIC", "degrees", "heading_magnetic", &R::heading_magnetic),
      layout::var("COM ACTIVE FREQUENCY:1", "Mhz", "com1_frequency", &R::com1_frequency),
      layout::var("COM ACTIVE FREQUENCY:2", "Mhz", "com2_frequency", &R::com2_frequency),
      layout::var("TRANSPONDER CODE:1", "", "transponder1_code", &R::transponder1_code),
      layout::var("AIRSPEED INDICATED", "knots", "airspeed_knots", &R::airspeed_knots),
      layout::var("GROUND VELOCITY", "knots", "ground_velocity", &R::ground_velocity),
      layout::var("DESIGN CRUISE ALT", "feet", "design_cruise_altitude", &R::design_cruise_altitude),
      layout::var("ESTIMATED CRUISE SPEED", "knots", "design_cruise_speed", &R::design_cruise_speed),
      layout::var("DESIGN SPEED CLIMB", "knots", "design_climb_speed", &R::design_climb_speed),
      layout::var("DESIGN SPEED VS0", "knots", "design_vs0_speed", &R::design_vs0_speed),
      layout::var("DESIGN SPEED VS1", "knots", "design_vs1_speed", &R::design_vs1_speed),
      layout::var("DESIGN TAKEOFF SPEED", "knots", "design_takeoff_speed", &R::design_takeoff_speed),
      layout::var("TYPICAL DESCENT RATE", "feet per minute", "design_descent_rate", &R::design_descent_rate),
      layout::var("WING SPAN", "meters", "design_wing_span", &R::design_wing_span),
      layout::var("TIME OF DAY", "", "time_of_day", &R::time_of_day),
      ZuluClock{"ZULU TIME", "number"},
      layout::var("ZULU DAY OF WEEK", "number", "zulu_day_of_week", &R::zulu_day_of_week),
      layout::var("CAMERA STATE", "", "camera_state", &R::camera_state),
      layout::var("SIM ON GROUND", "", "sim_on_ground", &R::sim_on_ground),
      layout::var("ATC HEAVY", "", "atc_heavy", &R::atc_heavy),
      layout::var("ATC TYPE", "", "atc_type", &R::atc_type),
      layout::var("ATC MODEL", "", "atc_model", &R::atc_model),
  };
};
// There are 27 variables for 28 members, since the zulu time supplies two. The count catches an
// entry added or lost by accident, but not two entries swapped.
static_assert(std::tuple_size_v<decltype(Layout<AirplaneData>::kFields)> == 27);

namespace {

// Converting a double outside the 32-bit range to an integer is undefined behaviour in C++, so the
// limits are handled before the cast.
std::int32_t saturatingTruncate(double v) {
  // NaN compares false with both limits and would otherwise reach the cast.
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

// The hour is not wrapped at 24: 90000 seconds gives 25.
std::int32_t zuluHour(double zuluSeconds) {
  return saturatingTruncate(zuluSeconds / 3600.0);
}

// The remainder of the hour is taken first, so a finite input gives -59 to 59, with the sign of
// the input: -90 seconds gives -1. An infinite input has a NaN remainder and gives 0, while the
// hour saturates.
std::int32_t zuluMinute(double zuluSeconds) {
  return saturatingTruncate(std::fmod(zuluSeconds, 3600.0) / 60.0);
}

Result<AirplaneData, SimConnectError> toAirplaneData(const notification::Object& object) {
  return recordFromObject<AirplaneData>(object);
}

std::string airplaneDataJson(const AirplaneData& d) {
  return recordJson(d);
}

std::string ownselfDataMessage(const AirplaneData& data) {
  JsonWriter w;
  w.beginObject().field("response", "OwnselfData").key("payload").raw(airplaneDataJson(data)).endObject();
  return w.take();
}

Result<void, SimConnectError> registerOwnAircraft(SimConnect& connection) {
  auto registered = registerVariables<AirplaneData>(connection, AirplaneData::kDefinitionId);
  // Without a complete definition the subscription is not sent, and the caller gets the
  // registration error.
  if (!registered) return registered.error();
  return connection.requestObjectData(AirplaneData::kRequestId, AirplaneData::kDefinitionId, 0,
                                      Period::Second, 0, 0);
}

}  // namespace aerohub
