/*
 * Ties one AI aircraft's record to simulator variables through a single table, which serves to
 * register the definition, decode a reply and write the JSON. A connection has to register the
 * definition before it asks for data, because the request refers to it by identifier.
 */
#include "sim_types/ai_craft_data.h"

#include <tuple>

#include "sim_types/record_layout.h"

namespace aerohub {

template <>
struct Layout<AiCraftData> {
  using R = AiCraftData;
  // Replies carry the values in the order the variables were registered, so reordering entries
  // changes both sides together.
  static constexpr auto kFields = std::tuple{
      layout::var("PLANE LATITUDE", "degrees", "latitude", &R::latitude),
      layout::var("PLANE LONGITUDE", "degrees", "longitude", &R::longitude),
      layout::var("PLANE HEADING DEGREES TRUE", "degrees", "heading", &R::heading),
      layout::var("PLANE ALTITUDE", "feet", "altitude", &R::altitude),
      layout::var("PLANE PITCH DEGREES", "degrees", "pitch", &R::pitch),
      layout::var("WING SPAN", "meters", "design_wing_span", &R::design_wing_span),
      layout::var("STATIC CG TO GROUND", "feet", "static_cg_to_ground", &R::static_cg_to_ground),
      layout::var("STATIC PITCH", "degrees", "static_pitch", &R::static_pitch),
  };
};

Result<AiCraftData, SimConnectError> toAiCraftData(const notification::Object& object) {
  return recordFromObject<AiCraftData>(object);
}

std::string aiCraftDataJson(const AiCraftData& d) {
  return recordJson(d);
}

std::string aiCraftDataMessage(std::uint32_t objectId, const AiCraftData& data) {
  // The payload is already JSON text and goes in raw; as an ordinary string field it would be
  // quoted.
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
  return registerVariables<AiCraftData>(connection, AiCraftData::kDefinitionId);
}

Result<void, SimConnectError> requestAiData(SimConnect& connection, std::uint32_t slot,
                                            std::uint32_t objectId) {
  // The request identifier carries the slot: slot 3 asks with 503, and a reply's slot is its
  // identifier minus 500.
  return connection.requestObjectData(AiCraftData::kFirstRequestId + slot, AiCraftData::kDefinitionId,
                                      objectId, Period::Once, 0, 0);
}

}  // namespace aerohub
