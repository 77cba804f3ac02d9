// Facility records as the simulator streams them: a type byte picks the kind, the rest is the
// payload. Decoding and placing must never crash, whatever the bytes and the order of kinds.

#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "sim_types/airport_collector.h"
#include "sim_types/airport_collector_ai.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  spdlog::set_level(spdlog::level::off);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  aerohub::AirportCollector collector;
  std::span<const std::byte> input(reinterpret_cast<const std::byte*>(data), size);
  // Records of one byte of type, one byte of length, then that many payload bytes.
  while (input.size() >= 2) {
    const auto type = std::to_integer<std::uint32_t>(input[0]);
    const auto length = std::min<std::size_t>(std::to_integer<std::size_t>(input[1]), input.size() - 2);
    const auto payload = input.subspan(2, length);
    if (const auto kind = aerohub::facilityKindName(type)) {
      collector.intake(*kind, payload);
    } else {
      collector.intake("NotAKind", payload);
    }
    input = input.subspan(2 + length);
  }
  const aerohub::JSONCollector done = collector.takeCollection();
  // Whatever was collected survives the trip through its JSON form.
  const std::string text = aerohub::writeCollectorJson(done);
  auto back = aerohub::readCollectorJson(text);
  if (!back || aerohub::writeCollectorJson(back.value()) !=
                   text.substr(0, text.rfind(",\"pavment_state\"")) + ",\"pavment_state\":0}") {
    __builtin_trap();
  }
  (void)aerohub::writeTrafficCollectorJson(aerohub::reduceCollection(done));
  return 0;
}
