/*
 * Cuts a full collection down to its traffic subset, then converts that subset to and from JSON
 * through one shared form, so writer and reader agree on the keys.
 */
#include "sim_types/airport_collector_ai.h"

#include <utility>

#include "sim_types/collection_json.h"

namespace aerohub {

JSONCollectorAI reduceCollection(JSONCollector collection) {
  JSONCollectorAI out{std::move(collection)};
  if (out.airport) layout::clearOutsideTraffic<Layout<FacilityData>::kFields>(*out.airport);
  layout::clearOutsideTraffic<JSONCollectorLists::kFields>(out);
  // Equality compares this slot too, so a leftover value would set otherwise equal reductions
  // apart.
  out.pavment_state = 0;
  return out;
}

std::string writeTrafficCollectorJson(const JSONCollectorAI& collection) {
  JsonWriter w;
  w.beginObject();
  writeCollectionMembers<TrafficCollectionForm>(w, collection);
  w.endObject();
  return w.take();
}

Result<JSONCollectorAI, std::string> readTrafficCollectorJson(std::string_view text) {
  return readCollectionText<TrafficCollectionForm, JSONCollectorAI>(text);
}

}  // namespace aerohub
