/*
 * Reads scenario and traffic files into checked keyframe tracks and answers where an aircraft is
 * at a given time. Loading goes through small typed readers that put the file name and key path
 * into their errors, and readKeyframes guarantees at least one keyframe with rising times.
 * sample() and keyframeIndex() rely on both guarantees. The calendar functions convert between
 * dates and days since 1970-01-01, which parseUtc uses to get Unix seconds.
 */
#include "scenario.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "text_util.h"

namespace simhost {
namespace {

using nlohmann::json;

double lerp(double a, double b, double f) {
  return a + (b - a) * f;
}

// Headings turn the short way round.
double lerpHeading(double a, double b, double f) {
  // Adding 540 and taking 180 off again brings the turn into -180 up to, but not including, 180.
  // From 350 to 10: 200 - 180 = 20, so halfway is 360, given as 0. An exact half turn comes out as
  // -180 and goes left.
  double delta = std::fmod(b - a + 540.0, 360.0) - 180.0;
  // The extra 360 keeps the sum positive on left turns: from 10 to 350 the turn is -20, and at the
  // end 10 - 20 + 360 gives 350.
  double value = std::fmod(a + delta * f + 360.0, 360.0);
  return value;
}

// A missing key gives the fallback, but a key with the wrong type is an error, so a quoted number
// in the file is not silently replaced by the default.
double number(const json& node, const char* key, double fallback, const std::string& where) {
  if (!node.contains(key)) return fallback;
  if (!node[key].is_number()) throw std::runtime_error(where + "." + key + ": expected a number");
  return node[key].get<double>();
}

std::string text(const json& node, const char* key, const std::string& where) {
  if (!node.contains(key)) return {};
  if (!node[key].is_string()) throw std::runtime_error(where + "." + key + ": expected a string");
  return node[key].get<std::string>();
}

std::uint32_t parseSquawk(const std::string& code, const std::string& where) {
  if (code.size() != 4) throw std::runtime_error(where + ": four octal digits");
  std::uint32_t value = 0;
  for (char c : code) {
    if (c < '0' || c > '7') throw std::runtime_error(where + ": four octal digits");
    // Each digit takes four bits, giving binary-coded decimal: "1200" becomes 0x1200, not 1200.
    value = value * 16 + static_cast<std::uint32_t>(c - '0');
  }
  return value;
}

std::vector<Keyframe> readKeyframes(const json& keyframes, const std::string& where) {
  std::vector<Keyframe> frames;
  for (std::size_t i = 0; i < keyframes.size(); ++i) {
    const json& node = keyframes[i];
    const std::string at = where + ".keyframes[" + std::to_string(i) + "]";
    Keyframe frame;
    frame.time = number(node, "t", 0, at);
    frame.latitude = number(node, "latitude", 0, at);
    frame.longitude = number(node, "longitude", 0, at);
    frame.altitudeFeet = number(node, "altitude_ft", 0, at);
    frame.headingTrue = number(node, "heading_true", 0, at);
    frame.pitch = number(node, "pitch_deg", 0, at);
    frame.bank = number(node, "bank_deg", 0, at);
    frame.indicatedKnots = number(node, "ias_kt", 0, at);
    // Without a ground speed the indicated speed is used, so a still-air track needs only ias_kt.
    frame.groundKnots = number(node, "gs_kt", frame.indicatedKnots, at);
    frame.verticalSpeedFpm = number(node, "vs_fpm", 0, at);
    frame.onGround = node.value("on_ground", false);
    frame.gearDown = node.value("gear_down", true);
    frame.flapsIndex = number(node, "flaps_index", 0, at);
    // Set only when the file names one, so a keyframe without a camera state stays distinct from
    // one asking for state 2.
    if (node.contains("camera_state"))
      frame.cameraState = static_cast<int>(number(node, "camera_state", 2, at));
    // Equal times are refused as well: sample() divides by the gap between neighbouring keyframes.
    if (!frames.empty() && frame.time <= frames.back().time) {
      throw std::runtime_error(at + ".t: times must rise");
    }
    frames.push_back(frame);
  }
  // sample() takes front() and back() unchecked, so an empty track must not get past here.
  if (frames.empty()) throw std::runtime_error(where + ".keyframes: at least one keyframe");
  return frames;
}

}  // namespace

// Days since 1970-01-01 in the Gregorian calendar, negative before it. Years are counted from
// March, which puts the leap day last and lets one formula give the day of the year. For
// 1970-01-01 the year becomes 1969, so era is 4, yoe 369, doy 306 and doe 135080; 584388 + 135080
// - 719468 = 0.
std::int64_t daysFromCivil(int year, unsigned month, unsigned day) {
  year -= month <= 2;
  // Division truncates toward zero, so negative years are shifted first to round down: year -1
  // belongs to era -1, not 0.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yoe = static_cast<unsigned>(year - era * 400);
  const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of daysFromCivil, with the same March-based years. Day 59 gives era 4, doe 135139,
// yoe 370 and doy 0, which is 1970-03-01.
CivilDate civilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto doe = static_cast<unsigned>(days - era * 146097);
  // The divisions take out the leap days passed so far, so that dividing by 365 does not run into
  // the next year too early.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned day = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March as 0, so 10 and 11 are January and February, which belong to the
  // following calendar year; the next line adds it.
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  const int year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
  return {year, month, day};
}

// Unix seconds for a UTC time, or nothing when the text does not fit. The letter after the seconds
// is the seventh conversion, so a time without its Z gives six and is refused.
// "1970-01-02T00:00:10Z" gives 86410.
std::optional<std::int64_t> parseUtc(const std::string& text) {
  int year, month, day, hour, minute, second;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &year, &month, &day, &hour, &minute, &second,
                  &tail) != 7 ||
      tail != 'Z') {
    return std::nullopt;
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59 || hour < 0 ||
      minute < 0 || second < 0) {
    return std::nullopt;
  }
  return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
         std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
}

// Title, start time and keyframes are required; the other settings have defaults, and a missing
// section is read as an empty object so that its defaults apply. Any failure throws, so a caller
// never gets a half-filled scenario.
Scenario Scenario::load(const std::filesystem::path& file) {
  const json document = readJsonFile(file);
  const std::string where = file.filename().string();
  Scenario scenario;
  const json aircraft = document.value("aircraft", json::object());
  scenario.aircraftTitle = text(aircraft, "title", where + ".aircraft");
  scenario.livery = text(aircraft, "livery", where + ".aircraft");
  scenario.atcId = text(aircraft, "atc_id", where + ".aircraft");
  scenario.atcAirline = text(aircraft, "atc_airline", where + ".aircraft");
  scenario.atcFlightNumber = text(aircraft, "atc_flight_number", where + ".aircraft");
  if (scenario.aircraftTitle.empty()) throw std::runtime_error(where + ".aircraft.title is required");
  // A missing start_utc reads as an empty text, which parseUtc refuses, so absence and bad format
  // end in the same error.
  auto start = parseUtc(text(document, "start_utc", where));
  if (!start) throw std::runtime_error(where + ".start_utc: \"YYYY-MM-DDTHH:MM:SSZ\"");
  scenario.startUnixSeconds = *start;
  scenario.localOffsetHours = number(document, "local_offset_hours", 0, where);
  scenario.seaLevelPressureMb = number(document, "sea_level_pressure_mb", 1013.25, where);
  const json wind = document.value("wind", json::object());
  scenario.windDirection = number(wind, "direction_deg", 0, where + ".wind");
  scenario.windKnots = number(wind, "speed_kt", 0, where + ".wind");
  const json radios = document.value("radios", json::object());
  scenario.com1Active = number(radios, "com1_active_mhz", 118.0, where + ".radios");
  scenario.com1Standby = number(radios, "com1_standby_mhz", 118.0, where + ".radios");
  scenario.com2Active = number(radios, "com2_active_mhz", 118.0, where + ".radios");
  scenario.com2Standby = number(radios, "com2_standby_mhz", 118.0, where + ".radios");
  // Checked first because a missing code would read as an empty text and parseSquawk would throw.
  // Without the key the scenario keeps its initial code.
  if (radios.contains("transponder")) {
    scenario.transponderCode =
        parseSquawk(text(radios, "transponder", where + ".radios"), where + ".radios.transponder");
  }
  scenario.transponderState = static_cast<int>(number(radios, "transponder_state", 3, where + ".radios"));
  scenario.cameraState = static_cast<int>(number(document, "camera_state", 2, where));
  scenario.loop = document.value("loop", true);
  scenario.keyframes = readKeyframes(document.value("keyframes", json::array()), where);
  return scenario;
}

// A file without a "traffic" key gives no flights, but each flight listed needs a title and a
// valid track of its own. One bad entry fails the whole load, with its index in the message.
std::vector<TrafficFlight> loadTraffic(const std::filesystem::path& file) {
  const json document = readJsonFile(file);
  const std::string where = file.filename().string();
  const json list = document.value("traffic", json::array());
  if (!list.is_array()) throw std::runtime_error(where + ".traffic: expected a list");
  std::vector<TrafficFlight> flights;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string at = where + ".traffic[" + std::to_string(i) + "]";
    TrafficFlight flight;
    flight.title = text(list[i], "title", at);
    flight.livery = text(list[i], "livery", at);
    flight.atcId = text(list[i], "atc_id", at);
    if (flight.title.empty()) throw std::runtime_error(at + ".title is required");
    flight.track.loop = list[i].value("loop", true);
    flight.track.keyframes = readKeyframes(list[i].value("keyframes", json::array()), at);
    flights.push_back(std::move(flight));
  }
  return flights;
}

// The last keyframe already reached at this time, without blending. With times 0, 10 and 20 and a
// duration of 20, 15 gives 1; 25 gives 0 when looping, as it wraps to 5, and 2 when not.
std::size_t Scenario::keyframeIndex(double seconds) const {
  if (seconds <= 0) return 0;
  const double length = duration();
  if (seconds >= length) {
    // The length test also keeps a track of zero duration away from fmod, which would return NaN
    // for a divisor of 0.
    if (!loop || length <= 0) return keyframes.size() - 1;
    seconds = std::fmod(seconds, length);
  }
  std::size_t index = 0;
  while (index + 1 < keyframes.size() && keyframes[index + 1].time <= seconds) ++index;
  return index;
}

// Blends the two keyframes around the time, after wrapping or clamping it in the same way as
// keyframeIndex. A single keyframe holds for all times.
Keyframe Scenario::sample(double seconds) const {
  if (keyframes.size() == 1 || seconds <= 0) return keyframes.front();
  const double length = duration();
  if (seconds >= length) {
    if (!loop || length <= 0) return keyframes.back();
    seconds = std::fmod(seconds, length);
  }
  std::size_t next = 1;
  while (next < keyframes.size() && keyframes[next].time < seconds) ++next;
  if (next >= keyframes.size()) return keyframes.back();
  const Keyframe& a = keyframes[next - 1];
  const Keyframe& b = keyframes[next];
  // The share of the gap already covered: at 15 between keyframes at 10 and 20 it is 0.5, so
  // altitudes of 1000 and 3000 give 2000.
  const double f = (seconds - a.time) / (b.time - a.time);
  // Starting from a copy of the earlier keyframe carries over the values that cannot be blended,
  // such as onGround and gearDown, which hold until the next keyframe.
  Keyframe out = a;
  out.time = seconds;
  out.latitude = lerp(a.latitude, b.latitude, f);
  out.longitude = lerp(a.longitude, b.longitude, f);
  out.altitudeFeet = lerp(a.altitudeFeet, b.altitudeFeet, f);
  out.headingTrue = lerpHeading(a.headingTrue, b.headingTrue, f);
  out.pitch = lerp(a.pitch, b.pitch, f);
  out.bank = lerp(a.bank, b.bank, f);
  out.indicatedKnots = lerp(a.indicatedKnots, b.indicatedKnots, f);
  out.groundKnots = lerp(a.groundKnots, b.groundKnots, f);
  out.verticalSpeedFpm = lerp(a.verticalSpeedFpm, b.verticalSpeedFpm, f);
  out.flapsIndex = a.flapsIndex;
  // A blended frame carries no camera state, so it does not repeat the earlier keyframe's choice
  // on each sample.
  out.cameraState.reset();
  return out;
}

}  // namespace simhost
