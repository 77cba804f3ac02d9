#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "simconnect/notification.h"
#include "simconnect/sim_connect.h"
#include "simconnect/sim_connect_error.h"
#include "utils/result.h"

namespace aerohub {

// The user's aircraft, sampled once per second. Fields are in the order of its JSON form, which
// the JSON writing takes from here.
struct AirplaneData {
  static constexpr std::string_view kQualifiedName = "aerohub::sim_types::airplane_data::AirplaneData";
  // RawAirplaneData: 21 doubles, 4 int32, two 256-byte texts, packed.
  static constexpr std::size_t kRawSize = 696;
  static constexpr std::uint32_t kDefinitionId = 300;
  static constexpr std::uint32_t kRequestId = 333;

  double latitude = 0.0;
  double longitude = 0.0;
  double altitude = 0.0;  // indicated, calibrated, feet
  double pressure_altitude = 0.0;
  double heading_true = 0.0;
  double heading_magnetic = 0.0;
  double com1_frequency = 0.0;  // MHz
  double com2_frequency = 0.0;
  double transponder1_code = 0.0;
  double airspeed_knots = 0.0;
  double ground_velocity = 0.0;  // knots
  double design_cruise_altitude = 0.0;
  double design_cruise_speed = 0.0;
  double design_climb_speed = 0.0;
  double design_vs0_speed = 0.0;
  double design_vs1_speed = 0.0;
  double design_takeoff_speed = 0.0;
  double design_descent_rate = 0.0;  // feet per minute
  double design_wing_span = 0.0;     // metres
  double time_of_day = 0.0;
  std::int32_t zulu_hour = 0;
  std::int32_t zulu_minute = 0;
  std::int32_t zulu_day_of_week = 0;
  std::int32_t camera_state = 0;
  bool sim_on_ground = false;
  std::string atc_type;
  std::string atc_model;
  bool atc_heavy = false;

  bool operator==(const AirplaneData&) const = default;
};

// The record conversion: name check, then the first 696 bytes decoded.
Result<AirplaneData, SimConnectError> toAirplaneData(const notification::Object& object);

// Hours and minutes of a zulu time in seconds since midnight, truncated toward zero and saturated to
// 32 bits (NaN gives 0).
std::int32_t zuluHour(double zuluSeconds);
std::int32_t zuluMinute(double zuluSeconds);

std::string airplaneDataJson(const AirplaneData& data);
// {"response":"OwnselfData","payload":<record>}
std::string ownselfDataMessage(const AirplaneData& data);

// Registers the 27 variables of definition 300 in order, stopping at the first failure, then asks
// for them once per second with request 333.
Result<void, SimConnectError> registerOwnAircraft(SimConnect& connection);

}  // namespace aerohub
