// Any bytes as one message from the simulator: decoding, the record conversions and their JSON
// must neither crash nor read outside the message.
#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "sim_types/ai_craft_data.h"
#include "sim_types/airplane_data.h"
#include "sim_types/facility_record.h"
#include "simconnect/sim_connect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    spdlog::set_level(spdlog::level::off);
    return true;
  }();
  (void)quiet;
  // A copy of exactly `size` bytes, so that the sanitizer sees any read past the message.
  std::vector<std::byte> message(reinterpret_cast<const std::byte*>(data),
                                 reinterpret_cast<const std::byte*>(data) + size);
  auto result = aerohub::decodeDispatch(message, aerohub::facilityKindName);
  if (!result || !result.value()) return 0;
  const auto& notification = *result.value();
  if (const auto* object = std::get_if<aerohub::notification::Object>(&notification)) {
    if (object->slot) {
      if (auto ai = aerohub::toAiCraftData(*object))
        (void)aerohub::aiCraftDataMessage(*object->slot, ai.value());
    } else if (auto own = aerohub::toAirplaneData(*object)) {
      (void)aerohub::ownselfDataMessage(own.value());
    }
  } else if (const auto* record = std::get_if<aerohub::notification::DataObject>(&notification)) {
    (void)aerohub::decodeFacilityRecord(record->kind, record->data);
  }
  return 0;
}
