#pragma once

// The traffic collection: what AI traffic needs of an airport, no parking and no taxi network. It is
// not a table of its own: it is the collection's traffic subset, the entries of the airport record
// and of the collection's lists that the tables keep for traffic (record_layout.h).

#include <string>
#include <string_view>

#include "sim_types/airport_collector.h"
#include "utils/result.h"

namespace aerohub {

// The airport record of a traffic collection: written and read without the entries outside the
// traffic subset (its taxi counts), which the reduction clears.
using AIFacilityData = FacilityData;

// A collection that holds the traffic subset only.
struct JSONCollectorAI : JSONCollector {
  bool operator==(const JSONCollectorAI&) const = default;
};

// Consumes a full collection, keeping what traffic needs.
JSONCollectorAI reduceCollection(JSONCollector collection);

// The traffic collection JSON form: seven keys, compact.
std::string writeTrafficCollectorJson(const JSONCollectorAI& collection);
// Reads it back: every key required except "airport" and "region"; unknown keys are ignored, so a
// full collection reads as a traffic one.
Result<JSONCollectorAI, std::string> readTrafficCollectorJson(std::string_view text);

}  // namespace aerohub
