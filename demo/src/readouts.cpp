/*
 * Turns bridge messages and the parsed airport into lines of text for the demo to print. JSON
 * fields are mostly read through small helpers that replace a missing or wrongly typed value by a
 * fallback, so an incomplete message still gives its full set of lines. The values then go through
 * one printf-style formatter, with positions and headings brought into a common form first.
 * Nothing here prints or keeps state between calls; the caller decides where the lines go.
 */
#include "readouts.h"

#include <cmath>
#include <cstdio>

namespace demo {
namespace {

using nlohmann::json;

// The type is tested because get() throws on a value that is not a number. The default fallback is
// NaN, which shows up as such in the readout and cannot be mistaken for a real 0.
double numberOr(const json& object, const char* key, double fallback = std::nan("")) {
  const auto it = object.find(key);
  return it != object.end() && it->is_number() ? it->get<double>() : fallback;
}

// A missing field and one that is not a string both give an empty text.
std::string textOr(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Arguments go to a C variadic function, so only plain types may be passed: numbers and char
// pointers, never a std::string. They must match the pattern, which the compiler cannot check
// here.
template <typename... Args>
std::string format(const char* pattern, Args... args) {
  // A result longer than 255 characters is cut there and still ends with a zero.
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, pattern, args...);
  return buffer;
}

// Degrees as a compass figure, 360 for north.
int compass(double degrees) {
  // 0 is never a result for a real heading, so "000" in a readout means there was no value.
  if (!std::isfinite(degrees)) return 0;
  // The inner fmod keeps the sign, so 360 is added and the remainder taken again: -10 gives 350
  // and 725 gives 5. Rounding comes last and can reach 360 itself, as for 359.7; 0.3 rounds to 0
  // and is shown as 360 too.
  const int whole = static_cast<int>(std::lround(std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0)));
  return whole == 0 ? 360 : whole;
}

}  // namespace

// The sign becomes a letter: -84.5 as longitude reads "84.50000 W". Zero counts as north and east.
std::string formatPosition(double latitude, double longitude) {
  return format("%.5f %c  %.5f %c", std::abs(latitude), latitude < 0 ? 'S' : 'N', std::abs(longitude),
                longitude < 0 ? 'W' : 'E');
}

std::vector<std::string> ownAircraftLines(const json& payload, std::string_view atcId) {
  const std::string type = textOr(payload, "atc_type");
  const std::string model = textOr(payload, "atc_model");
  const bool onGround = payload.value("sim_on_ground", false);
  // The simulator delivers the code as four BCD nibbles: 4608 is 0x1200, squawk 1200.
  const double code = numberOr(payload, "transponder1_code", 0);
  // The range is checked before the conversion, as converting a double that does not fit an
  // unsigned is undefined. Printing in hexadecimal then gives back the four digits: 512 is 0x0200
  // and reads "0200".
  const unsigned transponder =
      std::isfinite(code) && code >= 0 && code < 65536 ? static_cast<unsigned>(code) : 0U;
  std::vector<std::string> lines;
  // A string_view need not end with a zero, so it is copied; the temporary lives until the format
  // call has returned.
  lines.push_back(format("  %-10s %s %s%s, %s", atcId.empty() ? "(no ATC id)" : std::string(atcId).c_str(),
                         type.c_str(), model.c_str(), payload.value("atc_heavy", false) ? " (heavy)" : "",
                         onGround ? "on the ground" : "airborne"));
  lines.push_back("  position   " +
                  formatPosition(numberOr(payload, "latitude"), numberOr(payload, "longitude")));
  lines.push_back(format("  altitude   %6.0f ft indicated, %6.0f ft pressure", numberOr(payload, "altitude"),
                         numberOr(payload, "pressure_altitude")));
  lines.push_back(format("  heading    %03d true, %03d magnetic", compass(numberOr(payload, "heading_true")),
                         compass(numberOr(payload, "heading_magnetic"))));
  lines.push_back(format("  speeds     %3.0f kt indicated, %3.0f kt over the ground",
                         numberOr(payload, "airspeed_knots"), numberOr(payload, "ground_velocity")));
  lines.push_back(format("  radios     COM1 %.3f  COM2 %.3f  transponder %04X  (%02d:%02d Z)",
                         numberOr(payload, "com1_frequency"), numberOr(payload, "com2_frequency"),
                         transponder, payload.value("zulu_hour", 0), payload.value("zulu_minute", 0)));
  return lines;
}

std::string ownAircraftLine(const json& payload) {
  return formatPosition(numberOr(payload, "latitude"), numberOr(payload, "longitude")) +
         format(", %.0f ft, heading %03d, %.0f kt indicated, %.0f kt over the ground, %s",
                numberOr(payload, "altitude"), compass(numberOr(payload, "heading_true")),
                numberOr(payload, "airspeed_knots"), numberOr(payload, "ground_velocity"),
                payload.value("sim_on_ground", false) ? "on the ground" : "airborne");
}

std::vector<std::string> aiAircraftLines(const json& message) {
  // A named object, because payload is a reference and may refer to it until the function ends. A
  // message without a payload object thus still gives all four lines, with NaN for the figures.
  const json empty = json::object();
  const json& payload =
      message.contains("payload") && message["payload"].is_object() ? message["payload"] : empty;
  std::vector<std::string> lines;
  lines.push_back(format("  object %llu", message.value("object_id", 0ULL)));
  lines.push_back("  position   " +
                  formatPosition(numberOr(payload, "latitude"), numberOr(payload, "longitude")));
  lines.push_back(format("  altitude   %.0f ft, heading %03d true, pitch %.1f", numberOr(payload, "altitude"),
                         compass(numberOr(payload, "heading")), numberOr(payload, "pitch")));
  lines.push_back(format("  wing span  %.1f m, CG %.1f ft above the ground, static pitch %.1f",
                         numberOr(payload, "design_wing_span"), numberOr(payload, "static_cg_to_ground"),
                         numberOr(payload, "static_pitch")));
  return lines;
}

// The lists are joined as strings and not through format(), so an airport with many runways is not
// cut at its buffer size.
std::vector<std::string> airportSummaryLines(const Airport& airport) {
  std::vector<std::string> lines;
  lines.push_back("  airport        " + airport.icao + " " + airport.name + ", elevation " +
                  std::to_string(airport.elevationFeet) + " ft, " +
                  formatPosition(airport.latitude, airport.longitude));
  std::string runways;
  for (const Runway& r : airport.runways) {
    runways += (runways.empty() ? "" : ", ") + r.identifier + "/" + r.reverseIdentifier;
  }
  lines.push_back("  runways        " + std::to_string(airport.runways.size()) + " (" +
                  std::to_string(airport.runwayEnds) + " ends): " + runways);
  std::string gates;
  // At most six gates are named. With eight, six labels are followed by ", ...", while the count
  // printed before them is still 8.
  for (std::size_t i = 0; i < airport.gates.size() && i < 6; ++i) {
    gates += (i == 0 ? "" : ", ") + airport.gates[i].label;
  }
  if (airport.gates.size() > 6) gates += ", ...";
  lines.push_back("  gates          " + std::to_string(airport.gates.size()) +
                  (gates.empty() ? "" : ": " + gates));
  lines.push_back("  taxi network   " + std::to_string(airport.taxiNodes.size()) + " nodes, " +
                  std::to_string(airport.taxiLinks.size()) + " links");
  lines.push_back("  procedures     " + std::to_string(airport.approaches) + " approaches, " +
                  std::to_string(airport.sids) + " departures (SID), " + std::to_string(airport.stars) +
                  " arrivals (STAR)");
  lines.push_back("  frequencies    " + std::to_string(airport.frequencies.size()));
  for (const Frequency& f : airport.frequencies) {
    // The widths only pad: a longer type or frequency is printed in full and pushes the rest of
    // its line to the right.
    lines.push_back(format("    %-10s %-8s %s", f.type.c_str(), f.mhz.c_str(), f.name.c_str()));
  }
  return lines;
}

}  // namespace demo
