/*
 * Describes one AI aircraft to SimConnect as eight Float64 variables, turns the returned 64-byte
 * block into a record and renders that record as JSON. Registration has to come before the first
 * request, because a request names the data definition that registration fills. Nothing in the
 * block says which value is which, so the variable table and the decoder are tied together by
 * order alone.
 */
#include "sim_types/ai_craft_data.h"

#include <array>

#include "utils/byte_reader.h"
#include "utils/json_writer.h"

namespace aerohub {
namespace {

struct Variable {
  std::string_view name;
  std::string_view unit;
};

// Row order is the byte layout: eight rows of 8 bytes give the 64 of kRawSize, with "WING SPAN",
// the sixth, at offset 40. Moving a row without moving its read in decodeAiCraftData would still
// compile but put values in the wrong fields.
constexpr std::array<Variable, 8> kVariables{{
    {"PLANE LATITUDE", "degrees"},
    {"PLANE LONGITUDE", "degrees"},
    {"PLANE HEADING DEGREES TRUE", "degrees"},
    {"PLANE ALTITUDE", "feet"},
    {"PLANE PITCH DEGREES", "degrees"},
    {"WING SPAN", "meters"},
    {"STATIC CG TO GROUND", "feet"},
    {"STATIC PITCH", "degrees"},
}};

}  // namespace

AiCraftData decodeAiCraftData(std::span<const std::byte, AiCraftData::kRawSize> raw) {
  ByteReader r(raw);
  AiCraftData d;
  d.latitude = r.f64();
  d.longitude = r.f64();
  d.heading = r.f64();
  d.altitude = r.f64();
  d.pitch = r.f64();
  d.design_wing_span = r.f64();
  d.static_cg_to_ground = r.f64();
  d.static_pitch = r.f64();
  return d;
}

Result<AiCraftData, SimConnectError> toAiCraftData(const notification::Object& object) {
  auto bytes = recordBytes(object, AiCraftData::kQualifiedName, AiCraftData::kRawSize);
  if (!bytes) return bytes.error();
  // first<64>() requires at least that many bytes, so the error return has to stay ahead of it.
  return decodeAiCraftData(bytes.value().first<AiCraftData::kRawSize>());
}

std::string aiCraftDataJson(const AiCraftData& d) {
  JsonWriter w;
  w.beginObject()
      .field("latitude", d.latitude)
      .field("longitude", d.longitude)
      .field("heading", d.heading)
      .field("altitude", d.altitude)
      .field("pitch", d.pitch)
      .field("design_wing_span", d.design_wing_span)
      .field("static_cg_to_ground", d.static_cg_to_ground)
      .field("static_pitch", d.static_pitch)
      .endObject();
  return w.take();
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
  for (const Variable& v : kVariables) {
    auto added = connection.addDataVariable(AiCraftData::kDefinitionId, v.name, v.unit, DataType::Float64);
    if (!added) return added.error();
  }
  return outcome::success();
}

// Slot 3 asks under identifier 503, so a reply's identifier minus 500 gives the slot back.
// Period::Once yields a single sample; fresher values need another call.
Result<void, SimConnectError> requestAiData(SimConnect& connection, std::uint32_t slot,
                                            std::uint32_t objectId) {
  return connection.requestObjectData(AiCraftData::kFirstRequestId + slot, AiCraftData::kDefinitionId,
                                      objectId, Period::Once, 0, 0);
}

}  // namespace aerohub
