#pragma once

// The shape both collections share in JSON: an optional "airport" record, then a fixed series of
// record lists.

#include <string>
#include <tuple>
#include <utility>

#include "sim_types/record_layout.h"

namespace aerohub {

// Writes "airport" (null when absent) and the lists; the caller opens and closes the object.
template <class Collection, class Lists>
void writeCollectionMembers(JsonWriter& w, const Collection& collection, const Lists& lists) {
  w.key("airport");
  if (collection.airport) {
    writeRecord(w, *collection.airport);
  } else {
    w.null();
  }
  std::apply([&](const auto&... list) { (list.write(w, collection), ...); }, lists);
}

template <class Collection, class Lists>
Result<Collection, std::string> readCollection(const Json& document, const Lists& lists) {
  if (!document.is_object()) return std::string("collection: expected an object");
  Collection collection;
  if (const Json* airport = layout::findKey(document, "airport"); airport != nullptr && !airport->is_null()) {
    auto a = readRecord<typename decltype(collection.airport)::value_type>(*airport, "airport");
    if (!a) return a.error();
    collection.airport = std::move(a).value();
  }
  ReadResult status = outcome::success();
  std::apply(
      [&](const auto&... list) {
        ((status = list.read(document, collection, "collection"), status.has_value()) && ...);
      },
      lists);
  if (!status) return status.error();
  return collection;
}

template <class Collection, class Lists>
Result<Collection, std::string> readCollectionText(std::string_view text, const Lists& lists) {
  const Json document = Json::parse(text, nullptr, false);
  if (document.is_discarded()) return std::string("not valid JSON");
  return readCollection<Collection>(document, lists);
}

}  // namespace aerohub
