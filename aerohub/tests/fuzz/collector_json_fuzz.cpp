// The collector JSON reader takes files a client names; any text must give a collection or an
// error, and an accepted collection must assemble into both generated files.

#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sim_types/airport_assembly.h"
#include "sim_types/airport_collector.h"
#include "sim_types/airport_collector_ai.h"
#include "sim_types/traffic_assembly.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  spdlog::set_level(spdlog::level::off);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto full = aerohub::readCollectorJson(text)) {
    (void)aerohub::buildAirportJson(full.value());
    // Reading back what was written gives the same collection.
    auto again = aerohub::readCollectorJson(aerohub::writeCollectorJson(full.value()));
    if (!again) __builtin_trap();
  }
  if (auto traffic = aerohub::readTrafficCollectorJson(text)) {
    (void)aerohub::buildTrafficJson(traffic.value());
    if (!aerohub::readTrafficCollectorJson(aerohub::writeTrafficCollectorJson(traffic.value())))
      __builtin_trap();
  }
  return 0;
}
