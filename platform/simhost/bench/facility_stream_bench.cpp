// How fast the host streams the largest synthetic airport (10,000 taxi paths) to a client through the
// full-airport definition: records per second over loopback, and the walk alone without a socket.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "airport_generator.h"
#include "facility_definition.h"
#include "facility_fields.h"
#include "facility_stream.h"
#include "simconnect_api.h"
#include "simhost/sim_host.h"

namespace {

constexpr std::size_t kTaxiPaths = 10000;

// Times the whole path: request, walk on the host thread, socket and client dispatch. Host
// start-up, connection and definition are done before the timed loop.
void streamOverLoopback(benchmark::State& state) {
  simhost::HostOptions options;
  // No frames run by themselves, so simulation work does not mix into the timing.
  options.manualClock = true;
  options.syntheticAirports = {{"XLRG", kTaxiPaths}};
  simhost::SimHost host(options);
  ::setenv("SIMCONNECT_HOST", host.address().c_str(), 1);
  HANDLE sim = nullptr;
  if (SimConnect_Open(&sim, "bench", nullptr, 0, nullptr, 0) != S_OK) {
    state.SkipWithError("cannot connect");
    return;
  }
  for (const auto& path : simhost::test::fullAirportDefinition())
    SimConnect_AddToFacilityDefinition(sim, 444, path.c_str());
  std::uint64_t records = 0;
  std::uint64_t bytes = 0;
  // Goes up with each iteration, so every request has its own id while the definition, 444, is
  // reused.
  DWORD request = 0;
  for (auto _ : state) {
    SimConnect_RequestFacilityData(sim, 444, ++request, "XLRG", "");
    // An iteration lasts until the end message arrives, which leaves no records behind for the
    // next one to count.
    for (bool ended = false; !ended;) {
      SIMCONNECT_RECV* message = nullptr;
      DWORD size = 0;
      if (SimConnect_GetNextDispatch(sim, &message, &size) != S_OK)
        continue;  // busy poll: we measure the host
      if (message->dwID == SIMCONNECT_RECV_ID_FACILITY_DATA) {
        ++records;
        // size is that of the whole message, so the byte rate includes message headers.
        bytes += size;
      }
      ended = message->dwID == SIMCONNECT_RECV_ID_FACILITY_DATA_END;
    }
  }
  SimConnect_Close(sim);
  state.counters["records"] =
      benchmark::Counter(static_cast<double>(records) / static_cast<double>(state.iterations()));
  // kIsRate divides the total by the measured time, so records is not divided by the iteration
  // count as it is above.
  state.counters["records_per_second"] =
      benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
  state.counters["bytes_per_second"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kIsRate);
}
// Real time is used because much of the work happens on the host's thread and in the socket, which
// this thread's CPU time would miss.
BENCHMARK(streamOverLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();

// Gives the cost of producing the messages alone; the gap to the loopback figure is what transport
// and dispatch add.
void walkWithoutSocket(benchmark::State& state) {
  auto airport = std::make_shared<const simhost::Airport>(simhost::generateAirport("XLRG", kTaxiPaths));
  simhost::FacilityDefinition definition;
  for (const auto& path : simhost::test::fullAirportDefinition()) definition.add(path);
  const auto tree = definition.snapshot();
  std::uint64_t records = 0;
  for (auto _ : state) {
    // A stream is used up by its walk, so each iteration makes a new one. The tree and the airport
    // are built once, outside the timing.
    simhost::FacilityStream stream(tree, airport, 1);
    simhost::Message message;
    while (stream.next(message)) benchmark::DoNotOptimize(message.data());
    records += stream.recordsSent();
  }
  state.counters["records_per_second"] =
      benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}
// The walk stays on this thread, so the default CPU time is a fair measure.
BENCHMARK(walkWithoutSocket)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
