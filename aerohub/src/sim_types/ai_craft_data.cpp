#include "sim_types/ai_craft_data.h"

#include <tuple>

#include "sim_types/variable_table.h"

namespace aerohub {
namespace {

struct Variables {
  using Record = AiCraftData;
  using R = AiCraftData;
  static constexpr auto kFields = std::tuple{
      variables::var("PLANE LATITUDE", "degrees", "latitude", &R::latitude),
      variables::var("PLANE LONGITUDE", "degrees", "longitude", &R::longitude),
      variables::var("PLANE HEADING DEGREES TRUE", "degrees", "heading", &R::heading),
      variables::var("PLANE ALTITUDE", "feet", "altitude", &R::altitude),
      variables::var("PLANE PITCH DEGREES", "degrees", "pitch", &R::pitch),
      variables::var("WING SPAN", "meters", "design_wing_span", &R::design_wing_span),
      variables::var("STATIC CG TO GROUND", "feet", "static_cg_to_ground", &R::static_cg_to_ground),
      variables::var("STATIC PITCH", "degrees", "static_pitch", &R::static_pitch),
  };
};

}  // namespace

Result<AiCraftData, SimConnectError> toAiCraftData(const notification::Object& object) {
  return variables::fromObject<Variables>(object);
}

std::string aiCraftDataJson(const AiCraftData& d) {
  return variables::json<Variables>(d);
}

std::string aiCraftDataMessage(std::uint32_t objectId, const AiCraftData& data) {
  JsonWriter w;
  w.beginObject()
      .field("response", "AiCraftData")
      .field("object_id", objectId)
      .key("payload")
      .raw(aiCraftDataJson(data))
      .endObject();
  return w.take();
}

Result<void, SimConnectError> registerAiDefinition(SimConnect& connection) {
  return variables::registerAll<Variables>(connection, AiCraftData::kDefinitionId);
}

Result<void, SimConnectError> requestAiData(SimConnect& connection, std::uint32_t slot,
                                            std::uint32_t objectId) {
  return connection.requestObjectData(AiCraftData::kFirstRequestId + slot, AiCraftData::kDefinitionId,
                                      objectId, Period::Once, 0, 0);
}

}  // namespace aerohub
