// libFuzzer target: any bytes handed out as one message must decode without reading outside them.
#include <cstddef>
#include <cstdint>
#include <span>

#include "dispatch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  skyherd::LibraryState state;
  const auto outcome =
      skyherd::storeMessage(state, std::span(reinterpret_cast<const std::byte*>(data), size));
  // What a caller would do next with the outcome.
  if (outcome.assignedObject && *outcome.assignedObject == 0) __builtin_trap();
  if (outcome.result != 0 && outcome.result != -1) __builtin_trap();
  return 0;
}
