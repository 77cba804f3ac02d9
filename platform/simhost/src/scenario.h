// The user's flight: the aircraft, the start time and weather, the radios, and a track of keyframes
// the aircraft follows (interpolated between them, looping when asked).
#ifndef SIMHOST_SCENARIO_H
#define SIMHOST_SCENARIO_H

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace simhost {

struct Keyframe {
  double time = 0;  // seconds from the scenario's start
  double latitude = 0;
  double longitude = 0;
  double altitudeFeet = 0;
  double headingTrue = 0;
  double pitch = 0;
  double bank = 0;
  double indicatedKnots = 0;
  double groundKnots = 0;
  double verticalSpeedFpm = 0;
  bool onGround = false;
  bool gearDown = true;
  double flapsIndex = 0;
  std::optional<int> cameraState;  // changes the camera when the track passes this keyframe
};

struct Scenario {
  std::string aircraftTitle;
  std::string livery;
  std::string atcId;
  std::string atcAirline;
  std::string atcFlightNumber;
  std::int64_t startUnixSeconds = 0;
  double localOffsetHours = 0;
  double seaLevelPressureMb = 1013.25;
  double windDirection = 0;
  double windKnots = 0;
  double com1Active = 118.0;
  double com1Standby = 118.0;
  double com2Active = 118.0;
  double com2Standby = 118.0;
  std::uint32_t transponderCode = 0x1200;  // four octal digits, one per nibble
  int transponderState = 3;
  int cameraState = 2;
  bool loop = true;
  std::vector<Keyframe> keyframes;  // at least one, times rising

  // Throws std::runtime_error when the file cannot be read or is malformed.
  static Scenario load(const std::filesystem::path& file);
  [[nodiscard]] double duration() const { return keyframes.back().time; }
  // The aircraft's state at a time since the start (wrapped when looping, held at the end otherwise).
  [[nodiscard]] Keyframe sample(double seconds) const;
  // Index of the keyframe the track last passed at that time.
  [[nodiscard]] std::size_t keyframeIndex(double seconds) const;
};

// An AI aircraft of the traffic file, flying its own track (of which only keyframes and loop are set).
struct TrafficFlight {
  std::string title;
  std::string livery;  // empty: the model's first
  std::string atcId;
  Scenario track;
};

// The "traffic" list of a traffic file; throws std::runtime_error naming the key when malformed.
std::vector<TrafficFlight> loadTraffic(const std::filesystem::path& file);

// "2024-06-14T14:30:00Z" as seconds since 1970; nothing when malformed.
std::optional<std::int64_t> parseUtc(const std::string& text);

struct CivilDate {
  int year;
  unsigned month;  // 1..12
  unsigned day;    // 1..31
};
std::int64_t daysFromCivil(int year, unsigned month, unsigned day);
CivilDate civilFromDays(std::int64_t days);

}  // namespace simhost

#endif  // SIMHOST_SCENARIO_H
