/*
 * Turns a full airport collection into the smaller traffic one and carries that one to and from
 * JSON. The reduction moves strings and lists out of its own argument. Writer and reader both walk
 * kLists, which keeps their keys in step, while the airport record is handled apart because it may
 * be absent.
 */
#include "sim_types/airport_collector_ai.h"

#include <tuple>
#include <utility>

#include "sim_types/collection_json.h"

namespace aerohub {
namespace {

using C = JSONCollectorAI;
constexpr auto kLists = std::tuple{
    layout::children("runways", &C::runways),
    layout::children("approaches", &C::approaches),
    layout::children("sids", &C::sids),
    layout::children("stars", &C::stars),
    layout::children("frequencies", &C::frequencies),
    layout::children("starts", &C::starts),
};

}  // namespace

JSONCollectorAI reduceCollection(JSONCollector collection) {
  JSONCollectorAI out;
  if (collection.airport) {
    FacilityData& a = *collection.airport;
    // Filled by position, so the values must follow the member order of AIFacilityData; the two
    // taxi counts are dropped.
    out.airport =
        AIFacilityData{a.latitude,        a.longitude,       a.altitude,          a.num_runways, a.num_starts,
                       std::move(a.name), std::move(a.icao), std::move(a.region), a.magvar};
  }
  out.runways = std::move(collection.runways);
  out.approaches = std::move(collection.approaches);
  out.sids = std::move(collection.sids);
  out.stars = std::move(collection.stars);
  out.frequencies = std::move(collection.frequencies);
  out.starts = std::move(collection.starts);
  return out;
}

std::string writeTrafficCollectorJson(const JSONCollectorAI& collection) {
  JsonWriter w;
  w.beginObject();
  writeCollectionMembers(w, collection, kLists);
  w.endObject();
  return w.take();
}

Result<JSONCollectorAI, std::string> readTrafficCollectorJson(std::string_view text) {
  return readCollectionText<JSONCollectorAI>(text, kLists);
}

}  // namespace aerohub
