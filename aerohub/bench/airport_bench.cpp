// The whole assembly of synthetic airports (points, network, JSON text, file) at three sizes, and
// the network step alone against the pairwise reference. Prints the figures, then a summary with
// the speed-up and how the assembly grows with the number of paths.

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "sim_types/airport_assembly.h"
#include "sim_types/taxi_paths.h"
#include "support/pairwise_reference.h"
#include "support/synthetic_airport.h"

namespace {

using aerohub::testing::syntheticAirport;

// Shared by main and the assembly benchmark: main points it at the temporary folder before any
// benchmark runs, and each assembly iteration writes its file through it.
aerohub::AirportOutput output;

void assembly(benchmark::State& state) {
  const auto collection = syntheticAirport(static_cast<std::size_t>(state.range(0)));
  std::filesystem::path written;
  for (auto _ : state) {
    auto r = aerohub::assembleAndWriteAirport(collection, output);
    if (!r) {
      // Leaving here also keeps file_size below from being called with an empty path when the
      // first iteration fails.
      state.SkipWithError(r.error().c_str());
      return;
    }
    // The path is kept so that the file's size can be read once after the loop, outside the timed
    // part.
    written = r.value();
  }
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(written));
  // Each taxi path counts as two nodes, one for each end, so 10000 paths give 20000 nodes in.
  state.counters["nodes_in"] = static_cast<double>(2 * collection.taxi_paths.size());
}
BENCHMARK(assembly)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void networkGrouped(benchmark::State& state) {
  const auto c = syntheticAirport(static_cast<std::size_t>(state.range(0)));
  aerohub::PathCalculator calculator;
  // The paths are added once, before timing starts, so the loop measures buildNetwork alone.
  addTaxiPaths(calculator, c.taxi_paths, c.taxi_points, c.gates, c.taxi_names);
  for (auto _ : state) {
    calculator.buildNetwork();
    benchmark::ClobberMemory();
  }
  calculator.buildNetwork();
  state.counters["nodes_out"] = static_cast<double>(calculator.points().size());
}
BENCHMARK(networkGrouped)->Arg(10000)->Unit(benchmark::kMillisecond);

void networkPairwise(benchmark::State& state) {
  const auto c = syntheticAirport(static_cast<std::size_t>(state.range(0)));
  // Guid-shaped names, so that comparing them costs what comparing real ones does.
  auto guids = [n = 0U]() mutable {
    char text[40];
    // The multiplication wraps at 32 bits and scatters the leading digits: n = 0 gives 00000000, n
    // = 1 gives 9e3779b1. The text is 36 characters long and fits the buffer with its terminator.
    std::snprintf(text, sizeof text, "%08x-4e2a-4b1c-9d3e-%012x", n * 2654435761U, n);
    ++n;
    return std::string(text);
  };
  const auto fresh =
      aerohub::testing::pairwisePointsFromPaths(c.taxi_paths, c.taxi_points, c.gates, c.taxi_names, guids);
  std::size_t survivors = 0;
  for (auto _ : state) {
    // The build works on the copy in place, so every iteration needs a new one from the unbuilt
    // points. Copying and counting the survivors are kept off the clock.
    state.PauseTiming();
    auto network = fresh;
    state.ResumeTiming();
    aerohub::testing::pairwiseBuildNetwork(network);
    state.PauseTiming();
    survivors = aerohub::testing::pairwiseNetworkPoints(network).size();
    state.ResumeTiming();
  }
  state.counters["nodes_out"] = static_cast<double>(survivors);
}
// A fixed iteration count becomes part of the reported name, which is why summarise looks up
// "networkPairwise/10000/iterations:1".
BENCHMARK(networkPairwise)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  // Prints as usual through the base class, then stores time and file size by benchmark name for
  // summarise, which must therefore be called after the benchmarks have run.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Aggregates such as mean and median are passed over, so only measured runs are stored.
      if (run.run_type != Run::RT_Iteration) continue;
      // The adjusted time is in the unit the benchmark was registered with, here milliseconds.
      millis_[run.benchmark_name()] = run.GetAdjustedRealTime();
      if (auto it = run.counters.find("file_bytes"); it != run.counters.end()) {
        bytes_[run.benchmark_name()] = it->second.value;
      }
    }
  }

  void summarise() const {
    // A benchmark left out by a command-line filter reads as 0.0, and the ratios below test their
    // divisor for that.
    auto ms = [&](const std::string& name) {
      const auto it = millis_.find(name);
      return it == millis_.end() ? 0.0 : it->second;
    };
    const double pairwise = ms("networkPairwise/10000/iterations:1");
    const double grouped = ms("networkGrouped/10000");
    std::printf("\nnetwork step, 10000 paths: pairwise %.1f ms, grouped %.3f ms, %.0f times faster\n",
                pairwise, grouped, grouped > 0 ? pairwise / grouped : 0.0);
    const double base = ms("assembly/2500");
    // Growth in step with the path count would show as 1.00, 2.00 and 4.00 times the 2500-path
    // time.
    for (const char* size : {"2500", "5000", "10000"}) {
      const std::string name = std::string("assembly/") + size;
      const auto bytes = bytes_.find(name);
      std::printf("whole assembly, %5s paths: %8.2f ms (%.2f x the 2500-path time), file %.0f bytes\n", size,
                  ms(name), base > 0 ? ms(name) / base : 0.0, bytes == bytes_.end() ? 0.0 : bytes->second);
    }
  }

 private:
  std::map<std::string, double> millis_;
  std::map<std::string, double> bytes_;
};

}  // namespace

int main(int argc, char** argv) {
  spdlog::set_level(spdlog::level::warn);
  // The process id in the folder name keeps benchmark processes running side by side out of each
  // other's files.
  const auto profile =
      std::filesystem::temp_directory_path() / ("aerohub-airport-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(profile);
  output = aerohub::AirportOutput::inDataFolder(profile);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.summarise();
  benchmark::Shutdown();
  std::filesystem::remove_all(profile);
  return 0;
}
