// The JSON writer on the bridge's hot paths, next to printf-style "%.17g" formatting of the same
// numbers: an "OwnselfData" message and an array of floating-point numbers.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "sim_types/airplane_data.h"
#include "utils/json_writer.h"

namespace aerohub {
namespace {

constexpr int kOwnselfNumbers = 25;  // 20 floating-point values, 5 integers

// Mixes long fractions such as the latitude with whole values such as 35000.0, so a formatter
// meets both long and short results. Fields not set here, atc_heavy among them, keep their
// defaults.
AirplaneData sample() {
  AirplaneData d;
  d.latitude = 42.60730512345678;
  d.longitude = -88.43354398765432;
  d.altitude = 877.3399658203125;
  d.pressure_altitude = 912.61;
  d.heading_true = 271.2548828125;
  d.heading_magnetic = 268.94;
  d.com1_frequency = 121.9;
  d.com2_frequency = 127.25;
  d.transponder1_code = 1200.0;
  d.airspeed_knots = 145.23456789;
  d.ground_velocity = 150.12;
  d.design_cruise_altitude = 35000.0;
  d.design_cruise_speed = 450.0;
  d.design_climb_speed = 280.0;
  d.design_vs0_speed = 108.0;
  d.design_vs1_speed = 124.0;
  d.design_takeoff_speed = 145.0;
  d.design_descent_rate = 1800.0;
  d.design_wing_span = 35.783520000000003;
  d.time_of_day = 1.0;
  d.zulu_hour = 14;
  d.zulu_minute = 30;
  d.zulu_day_of_week = 5;
  d.camera_state = 2;
  d.sim_on_ground = true;
  d.atc_type = "CORVANE";
  d.atc_model = "CJ320";
  return d;
}

// Seventeen significant digits are enough to read the same double back, at the price of longer
// text: 0.1 becomes 0.10000000000000001, while 35000.0 becomes 35000. The longest result, with
// sign, point and a three-digit exponent, has 24 characters, so it fits the buffer and n is the
// full length.
void appendG17(std::string& out, double v) {
  char buf[32];
  const int n = std::snprintf(buf, sizeof buf, "%.17g", v);
  out.append(buf, static_cast<std::size_t>(n));
}

// The same message with every number printed by "%.17g" (neither shortest nor ".0" on integers).
std::string ownselfWithPrintf(const AirplaneData& d) {
  std::string out = R"({"response":"OwnselfData","payload":{)";
  // The table holds doubles, so the integer fields are converted on the way in; 14 still prints as
  // 14, since "%g" drops trailing zeros.
  const std::pair<const char*, double> numbers[] = {
      {"latitude", d.latitude},
      {"longitude", d.longitude},
      {"altitude", d.altitude},
      {"pressure_altitude", d.pressure_altitude},
      {"heading_true", d.heading_true},
      {"heading_magnetic", d.heading_magnetic},
      {"com1_frequency", d.com1_frequency},
      {"com2_frequency", d.com2_frequency},
      {"transponder1_code", d.transponder1_code},
      {"airspeed_knots", d.airspeed_knots},
      {"ground_velocity", d.ground_velocity},
      {"design_cruise_altitude", d.design_cruise_altitude},
      {"design_cruise_speed", d.design_cruise_speed},
      {"design_climb_speed", d.design_climb_speed},
      {"design_vs0_speed", d.design_vs0_speed},
      {"design_vs1_speed", d.design_vs1_speed},
      {"design_takeoff_speed", d.design_takeoff_speed},
      {"design_descent_rate", d.design_descent_rate},
      {"design_wing_span", d.design_wing_span},
      {"time_of_day", d.time_of_day},
      {"zulu_hour", d.zulu_hour},
      {"zulu_minute", d.zulu_minute},
      {"zulu_day_of_week", d.zulu_day_of_week},
      {"camera_state", d.camera_state},
  };
  for (const auto& [key, value] : numbers) {
    out += '"';
    out += key;
    out += "\":";
    appendG17(out, value);
    // The comma can follow every number without a check because "sim_on_ground" comes after the
    // last one.
    out += ',';
  }
  out += R"("sim_on_ground":)";
  out += d.sim_on_ground ? "true" : "false";
  // Both strings are appended as they are, so they must hold nothing that JSON escapes, which is
  // true of the sample's letters and digits.
  out += R"(,"atc_type":")" + d.atc_type + R"(","atc_model":")" + d.atc_model + R"(","atc_heavy":)";
  out += d.atc_heavy ? "true" : "false";
  out += "}}";
  return out;
}

std::vector<double> floats() {
  // The fixed seed gives both array benchmarks the same 1000 values, so their rates can be
  // compared.
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> degrees(-180.0, 180.0);
  std::vector<double> values(1000);
  for (auto& v : values) v = degrees(random);
  return values;
}

// Takes the size and number count of one iteration and scales them by the iterations: 1000
// iterations of 25 numbers make 25000, which kIsRate then divides by the elapsed time.
void report(benchmark::State& state, std::size_t bytes, int numbers) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["numbers/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * numbers, benchmark::Counter::kIsRate);
}

// A new string is built and released in each pass, so its allocation is part of the cost, as it is
// in the printf version.
void OwnselfData_JsonWriter(benchmark::State& state) {
  const auto d = sample();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = ownselfDataMessage(d);
    // The input never changes, so the size from the last pass stands for each of them.
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  report(state, bytes, kOwnselfNumbers);
}

void OwnselfData_Printf17g(benchmark::State& state) {
  const auto d = sample();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = ownselfWithPrintf(d);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  report(state, bytes, kOwnselfNumbers);
}

void FloatArray_JsonWriter(benchmark::State& state) {
  const auto values = floats();
  std::size_t bytes = 0;
  for (auto _ : state) {
    // A new writer for each pass starts from empty output; reusing one would append to the earlier
    // array and skip the cost of growing the buffer.
    JsonWriter w;
    w.beginArray();
    for (double v : values) w.value(v);
    w.endArray();
    bytes = w.str().size();
    benchmark::DoNotOptimize(w.str());
  }
  report(state, bytes, static_cast<int>(values.size()));
}

void FloatArray_Printf17g(benchmark::State& state) {
  const auto values = floats();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = "[";
    for (double v : values) {
      // The opening bracket alone has size 1, so the first value gets no comma and each later one
      // does.
      if (out.size() > 1) out += ',';
      appendG17(out, v);
    }
    out += ']';
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  report(state, bytes, static_cast<int>(values.size()));
}

// Registration order is the order of the rows, which puts each writer result directly above its
// printf counterpart.
BENCHMARK(OwnselfData_JsonWriter);
BENCHMARK(OwnselfData_Printf17g);
BENCHMARK(FloatArray_JsonWriter);
BENCHMARK(FloatArray_Printf17g);

}  // namespace
}  // namespace aerohub

BENCHMARK_MAIN();
