/*
 * Converts airports between JSON and a tree of FacilityItems, guided by the schema's block and
 * field tables instead of code for each block. An item's values and children run parallel to its
 * block's fields and children, so the same index works in both. Reading goes through readItem for
 * the tree, then fillCounts for the list sizes, then refreshIdentity, which copies the main values
 * of the root into the Airport. After a change to the tree the last two must run again, or counts
 * and copied values go stale.
 */
#include "airport.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <stdexcept>

#include "facility_schema.h"
#include "text_util.h"

namespace simhost {
namespace {

using nlohmann::json;

// where is a path that grows with the recursion, such as a file name followed by ".key[2]", so the
// message leads to the exact spot in the document.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw std::runtime_error(where + ": " + what);
}

// countOf is the child slot whose length the field reports; a negative value marks an ordinary
// field.
bool isCountField(const FieldInfo& field) {
  return field.countOf >= 0;
}

// Accepts a number, a boolean (1 or 0) or a string. What a string means depends on the field: a
// single character for character codes, otherwise a name from the field's vocabulary.
double readNumber(const json& value, const FieldInfo& field, const std::string& where) {
  double number = 0;
  if (value.is_number()) {
    number = value.get<double>();
  } else if (value.is_string()) {
    const auto text = value.get<std::string>();
    if (field.characterCode) {
      if (text.size() > 1) fail(where, "expected one character");
      // "A" becomes 65 and an empty string the field's default. Going through unsigned char keeps
      // bytes above 127 positive.
      number = text.empty() ? field.defaultNumber : static_cast<unsigned char>(text[0]);
    } else {
      bool found = false;
      for (const Term& term : field.vocabulary) {
        // Only the input is put in upper case, so vocabulary names must be in upper case to match.
        if (term.name == upper(text)) {
          number = term.value;
          found = true;
          break;
        }
      }
      if (!found) fail(where, "unknown name \"" + text + "\"");
    }
  } else if (value.is_boolean()) {
    number = value.get<bool>() ? 1 : 0;
  } else {
    fail(where, "expected a number");
  }
  if (!std::isfinite(number) && field.type != FieldType::kFloat64 && field.type != FieldType::kFloat32) {
    fail(where, "expected a finite number");
  }
  // A double holds every 32-bit integer exactly, so these comparisons are exact. For an unsigned
  // field 4294967295 passes, while -1 and 2.5 are refused. The casts to integer types in
  // itemToJson rely on this check.
  if (field.type == FieldType::kInt32 || field.type == FieldType::kUInt32) {
    const double low = field.type == FieldType::kInt32 ? std::numeric_limits<std::int32_t>::min() : 0.0;
    const double high = field.type == FieldType::kInt32 ? std::numeric_limits<std::int32_t>::max()
                                                        : std::numeric_limits<std::uint32_t>::max();
    if (number != std::trunc(number) || number < low || number > high)
      fail(where, "expected a whole number in range");
  }
  return number;
}

std::string readText(const json& value, const FieldInfo& field, const std::string& where) {
  if (!value.is_string()) fail(where, "expected a string");
  auto text = value.get<std::string>();
  if (text.find('\0') != std::string::npos) fail(where, "NUL inside a string");
  // textWidth includes room for a terminating NUL, so a width of 8 takes at most 7 bytes. Longer
  // text is an error unless the field allows cutting.
  if (text.size() >= field.textWidth) {
    if (!field.truncate) fail(where, "longer than " + std::to_string(field.textWidth - 1) + " bytes");
    text.resize(field.textWidth - 1);
  }
  return text;
}

FacilityItem readItem(const json& node, int block, const std::string& where) {
  const BlockInfo& info = blockInfo(block);
  // Starts from the defaults, so a key absent from the document keeps its default value.
  FacilityItem item = makeItem(block);
  // A string stands for an item whose only field is a text: "airlines": ["CVA", "NRD"].
  if (node.is_string() && info.fields.size() == 1 && info.fields[0].type == FieldType::kText) {
    item.values[0].text = readText(node, info.fields[0], where);
    return item;
  }
  if (!node.is_object()) fail(where, "expected an object");
  for (auto it = node.begin(); it != node.end(); ++it) {
    const std::string key = it.key();
    const std::string at = where + "." + key;
    bool known = false;
    // The loop does not stop at a match because several fields may share one JSON key; each of
    // them is then set from the same value. itemToJson writes such a key once.
    for (std::size_t i = 0; i < info.fields.size(); ++i) {
      const FieldInfo& field = info.fields[i];
      if (field.jsonKey != key) continue;
      if (isCountField(field)) fail(at, "counts come from the lists and cannot be given");
      known = true;
      if (field.type == FieldType::kText) {
        item.values[i].text = readText(it.value(), field, at);
      } else {
        item.values[i].number = readNumber(it.value(), field, at);
      }
    }
    // Child blocks are tried only when no field took the key, so a field wins if both use the same
    // name.
    for (std::size_t slot = 0; slot < info.children.size() && !known; ++slot) {
      const int child = info.children[slot];
      const BlockInfo& childInfo = blockInfo(child);
      if (childInfo.jsonKey != key) continue;
      known = true;
      if (childInfo.single) {
        // Replaces the default child that makeItem put in the slot; appending would leave two
        // items where one is expected.
        item.children[slot] = {readItem(it.value(), child, at)};
      } else {
        if (!it.value().is_array()) fail(at, "expected a list");
        auto& list = item.children[slot];
        for (std::size_t n = 0; n < it.value().size(); ++n) {
          list.push_back(readItem(it.value()[n], child, at + "[" + std::to_string(n) + "]"));
        }
      }
    }
    // Unknown keys are errors, so a misspelt key is reported and does not quietly leave a default
    // in place.
    if (!known) fail(at, "unknown key for " + std::string(info.name));
  }
  return item;
}

// The reverse of readItem. Counts are left out because readItem refuses them, and fillCounts
// derives them again after reading.
json itemToJson(const FacilityItem& item, int block) {
  const BlockInfo& info = blockInfo(block);
  json out = json::object();
  for (std::size_t i = 0; i < info.fields.size(); ++i) {
    const FieldInfo& field = info.fields[i];
    // For fields that share a key, the first one in schema order supplies the value.
    if (isCountField(field) || out.contains(field.jsonKey)) continue;
    const FieldValue& value = item.values[i];
    switch (field.type) {
      case FieldType::kText:
        out[field.jsonKey] = value.text;
        break;
      case FieldType::kInt32:
        // The cast makes JSON show 5, not 5.0; the double is whole and in range if it came through
        // readNumber.
        out[field.jsonKey] = static_cast<std::int64_t>(value.number);
        break;
      case FieldType::kUInt32:
        out[field.jsonKey] = static_cast<std::uint64_t>(value.number);
        break;
      default:
        out[field.jsonKey] = value.number;
    }
  }
  for (std::size_t slot = 0; slot < info.children.size(); ++slot) {
    const int child = info.children[slot];
    const BlockInfo& childInfo = blockInfo(child);
    if (childInfo.single) {
      if (!item.children[slot].empty())
        out[childInfo.jsonKey] = itemToJson(item.children[slot].front(), child);
      continue;
    }
    json list = json::array();
    for (const FacilityItem& element : item.children[slot]) list.push_back(itemToJson(element, child));
    out[childInfo.jsonKey] = std::move(list);
  }
  return out;
}

// The name must be a field of the airport block, since the lookup result is dereferenced without a
// test.
const FieldValue& rootValue(const Airport& airport, std::string_view field) {
  return airport.root.values.at(static_cast<std::size_t>(*findField(airportBlock(), field)));
}

}  // namespace

// Builds the shape that the other functions index into: one value per field and one slot per child
// block. A single child is created at once, with its own defaults, while a list starts empty. The
// recursion ends only if no block contains itself through single children.
FacilityItem makeItem(int block) {
  const BlockInfo& info = blockInfo(block);
  FacilityItem item;
  item.values.resize(info.fields.size());
  for (std::size_t i = 0; i < info.fields.size(); ++i) item.values[i].number = info.fields[i].defaultNumber;
  item.children.resize(info.children.size());
  for (std::size_t slot = 0; slot < info.children.size(); ++slot) {
    if (blockInfo(info.children[slot]).single) item.children[slot].push_back(makeItem(info.children[slot]));
  }
  return item;
}

// Overwrites each count field with the length of its list, so an item with three children in that
// slot gets 3, then does the same for all descendants.
void fillCounts(FacilityItem& item, int block) {
  const BlockInfo& info = blockInfo(block);
  for (std::size_t i = 0; i < info.fields.size(); ++i) {
    if (isCountField(info.fields[i])) {
      item.values[i].number =
          static_cast<double>(item.children.at(static_cast<std::size_t>(info.fields[i].countOf)).size());
    }
  }
  for (std::size_t slot = 0; slot < info.children.size(); ++slot) {
    for (FacilityItem& child : item.children[slot]) fillCounts(child, info.children[slot]);
  }
}

void refreshIdentity(Airport& airport) {
  airport.icao = upper(rootValue(airport, "ICAO").text);
  airport.region = upper(rootValue(airport, "REGION").text);
  airport.latitude = rootValue(airport, "LATITUDE").number;
  airport.longitude = rootValue(airport, "LONGITUDE").number;
  airport.altitudeMetres = rootValue(airport, "ALTITUDE").number;
  airport.magvar = rootValue(airport, "MAGVAR").number;
}

Airport readAirport(const json& document, std::string_view origin) {
  Airport airport;
  airport.root = readItem(document, airportBlock(), std::string(origin));
  fillCounts(airport.root, airportBlock());
  refreshIdentity(airport);
  // The code can be checked only after refreshIdentity has copied it from the tree. An empty
  // region is accepted.
  if (airport.icao.empty()) fail(std::string(origin), "the airport needs an \"icao\"");
  return airport;
}

Airport loadAirportFile(const std::filesystem::path& file) {
  return readAirport(readJsonFile(file), file.filename().string());
}

json airportToJson(const Airport& airport) {
  return itemToJson(airport.root, airportBlock());
}

// Turns each stand's offset in metres from the airport's reference point into latitude and
// longitude, treating the ground as flat around it.
std::vector<ParkingSpot> parkingSpots(const Airport& airport) {
  const int airportIndex = airportBlock();
  // slot is a position in the airport's child lists, while block is the schema index of the stands
  // themselves; field names are looked up in the latter.
  const int slot = *findChildSlot(airportIndex, "TAXI_PARKING");
  const int block = blockInfo(airportIndex).children[static_cast<std::size_t>(slot)];
  const auto field = [&](std::string_view name) { return static_cast<std::size_t>(*findField(block, name)); };
  const double metresPerDegree = 111320.0;
  const double cosLat = std::cos(airport.latitude * std::numbers::pi / 180.0);
  std::vector<ParkingSpot> spots;
  for (const FacilityItem& item : airport.root.children[static_cast<std::size_t>(slot)]) {
    ParkingSpot spot;
    spot.latitude = airport.latitude + item.values[field("BIAS_Z")].number / metresPerDegree;
    // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees it is 55660 m,
    // so a BIAS_X of 556.6 adds 0.01 degrees. The floor of 0.01 keeps the divisor from reaching
    // zero at the poles.
    spot.longitude =
        airport.longitude + item.values[field("BIAS_X")].number / (metresPerDegree * std::max(cosLat, 0.01));
    spot.heading = item.values[field("HEADING")].number;
    spot.type = static_cast<std::uint32_t>(item.values[field("TYPE")].number);
    spot.label = std::to_string(static_cast<std::uint32_t>(item.values[field("NUMBER")].number));
    spots.push_back(std::move(spot));
  }
  return spots;
}

}  // namespace simhost
