// An airport harvest through the collector, from the request to "FacilitiesDataReady", against the
// simulator stand-in in this process: the synthetic airport with 10,000 taxi paths. The time spent
// receiving and decoding the records is shown next to the time spent assembling and writing.
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "manager/sim_collector.h"
#include "simhost/sim_host.h"

namespace aerohub {
namespace {

// One iteration spans the request to the ready message. This thread drives the collector itself by
// calling pass(), so no collector thread has to be woken within the measured time.
void Harvest(benchmark::State& state) {
  const auto paths = static_cast<std::size_t>(state.range(0));
  const auto profile =
      std::filesystem::temp_directory_path() / ("aerohub-harvest-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(profile);
  spdlog::set_level(spdlog::level::warn);

  simhost::HostOptions options;
  options.manualClock = true;
  // The airport name has to match the one requested in the loop below.
  options.syntheticAirports = {{"SYNX", paths}};
  simhost::SimHost host(options);
  ::setenv("SIMCONNECT_HOST", host.address().c_str(), 1);
  BridgeState bridge;
  SimCollector collector(std::make_shared<ClientRegistry>(), bridge, 1,
                         CollectorOptions{.output = AirportOutput::inDataFolder(profile)});
  if (!collector.start()) {
    state.SkipWithError("cannot connect to the simulator stand-in");
    return;
  }

  // Both sums are in milliseconds over all iterations; kAvgIterations divides them by the
  // iteration count when they are reported.
  double streaming = 0;
  double assembling = 0;
  std::size_t records = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    bridge.facilityRequests.requestAirport("SYNX");
    while (!bridge.facilityRequests.takeReadyMessage()) {
      if (collector.pass() == SimCollector::Pass::Idle) std::this_thread::yield();
    }
    // SetIterationTime expects seconds, whatever unit the report uses.
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // The reply is read only after the ready message has been taken, when its timings belong to
    // the request just finished.
    const auto& reply = *collector.facilities().lastReply();
    streaming += std::chrono::duration<double, std::milli>(reply.streaming).count();
    assembling += std::chrono::duration<double, std::milli>(reply.assembling).count();
    records = reply.records;
  }
  state.counters["records"] = static_cast<double>(records);
  state.counters["streaming_decoding_ms"] = benchmark::Counter(streaming, benchmark::Counter::kAvgIterations);
  state.counters["assembling_writing_ms"] =
      benchmark::Counter(assembling, benchmark::Counter::kAvgIterations);
  std::filesystem::remove_all(profile);
}

// UseManualTime makes the reported time the one set in the loop, which leaves out the bookkeeping
// after each harvest.
BENCHMARK(Harvest)->Arg(10000)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace aerohub

BENCHMARK_MAIN();
