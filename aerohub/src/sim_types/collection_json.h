#pragma once

// The shape both collections share in JSON: an optional "airport" record, then a fixed series of
// record lists. A form names the airport's entries and the lists it writes and reads: the full
// form every entry, the traffic form those of the traffic subset.

#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "sim_types/airport_collector.h"
#include "sim_types/record_layout.h"

namespace aerohub {

struct FullCollectionForm {
  static constexpr auto kAirport = Layout<FacilityData>::kFields;
  static constexpr auto kLists = JSONCollectorLists::kFields;
};

struct TrafficCollectionForm {
  static constexpr auto kAirport = layout::trafficSubset<Layout<FacilityData>::kFields>();
  static constexpr auto kLists = layout::trafficSubset<JSONCollectorLists::kFields>();
};

// Writes "airport" (null when absent) and the lists; the caller opens and closes the object.
template <class Form, class Collection>
void writeCollectionMembers(JsonWriter& w, const Collection& collection) {
  w.key("airport");
  if (collection.airport) {
    layout::writeObject<FacilityData, Form::kAirport>(w, *collection.airport);
  } else {
    w.null();
  }
  std::apply([&](const auto&... list) { (list.write(w, collection), ...); }, Form::kLists);
}

template <class Form, class Collection>
Result<Collection, std::string> readCollection(const Json& document) {
  if (!document.is_object()) return std::string("collection: expected an object");
  Collection collection;
  if (const Json* airport = layout::findKey(document, "airport"); airport != nullptr && !airport->is_null()) {
    auto a = layout::readObject<FacilityData, Form::kAirport>(*airport, "airport");
    if (!a) return a.error();
    collection.airport = std::move(a).value();
  }
  ReadResult status = outcome::success();
  std::apply(
      [&](const auto&... list) {
        ((status = list.read(document, collection, "collection"), status.has_value()) && ...);
      },
      Form::kLists);
  if (!status) return status.error();
  return collection;
}

template <class Form, class Collection>
Result<Collection, std::string> readCollectionText(std::string_view text) {
  const Json document = Json::parse(text, nullptr, false);
  if (document.is_discarded()) return std::string("not valid JSON");
  return readCollection<Form, Collection>(document);
}

}  // namespace aerohub
