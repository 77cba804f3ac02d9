#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "simconnect/notification.h"
#include "simconnect/sim_connect.h"
#include "simconnect/sim_connect_error.h"
#include "utils/result.h"

namespace aerohub {

// The simulator's own view of one AI aircraft. Fields are in the order of its JSON form, which the
// JSON writing takes from here.
struct AiCraftData {
  static constexpr std::string_view kQualifiedName = "aerohub::sim_types::ai_craft_data::AiCraftData";
  // RawAiCraftData: eight doubles.
  static constexpr std::size_t kRawSize = 64;
  static constexpr std::uint32_t kDefinitionId = kAiDefinitionId;
  // Request identifiers run from here, one per slot.
  static constexpr std::uint32_t kFirstRequestId = 500;

  double latitude = 0.0;
  double longitude = 0.0;
  double heading = 0.0;   // true, degrees
  double altitude = 0.0;  // feet
  double pitch = 0.0;     // degrees
  double design_wing_span = 0.0;
  double static_cg_to_ground = 0.0;  // feet
  double static_pitch = 0.0;         // degrees

  bool operator==(const AiCraftData&) const = default;
};

Result<AiCraftData, SimConnectError> toAiCraftData(const notification::Object& object);

std::string aiCraftDataJson(const AiCraftData& data);
// {"response":"AiCraftData","object_id":<id>,"payload":<record>}
std::string aiCraftDataMessage(std::uint32_t objectId, const AiCraftData& data);

// Adds the eight variables of definition 500 in order, stopping at the first failure.
Result<void, SimConnectError> registerAiDefinition(SimConnect& connection);
// Asks once for the object's data with request identifier 500 + slot.
Result<void, SimConnectError> requestAiData(SimConnect& connection, std::uint32_t slot,
                                            std::uint32_t objectId);

}  // namespace aerohub
