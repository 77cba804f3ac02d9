/*
 * Loads the installed aircraft and other objects from a JSON file and looks them up by title,
 * livery or object type. Loading checks the entries one by one and stops at the first bad one with
 * an error that names its place in the file. The lookups return pointers into the catalogue's own
 * lists, so those lists must not change while such a pointer is in use.
 */
#include "catalogue.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "simconnect_api.h"
#include "simconnect_limits.h"
#include "text_util.h"

namespace simhost {
namespace {

using nlohmann::json;

// A missing key gives 0, while a value of another type throws. The place is built from where and
// the key, as in "models.json.aircraft[2].vs0_kt: expected a number".
double number(const json& node, const char* key, const std::string& where) {
  if (!node.contains(key)) return 0;
  if (!node[key].is_number()) throw std::runtime_error(where + "." + key + ": expected a number");
  return node[key].get<double>();
}

std::string text(const json& node, const char* key, const std::string& where, bool required = false) {
  if (!node.contains(key)) {
    if (required) throw std::runtime_error(where + ": \"" + key + "\" is required");
    return {};
  }
  if (!node[key].is_string()) throw std::runtime_error(where + "." + key + ": expected a string");
  auto value = node[key].get<std::string>();
  // The length must stay below kTitleSize, counted in bytes, not characters.
  if (value.size() >= simconnect::kTitleSize) throw std::runtime_error(where + "." + key + ": too long");
  return value;
}

}  // namespace

Catalogue Catalogue::load(const std::filesystem::path& file) {
  const json document = readJsonFile(file);
  Catalogue catalogue;
  const std::string name = file.filename().string();
  // The default empty array makes a missing key mean no entries. It also guards the body, since
  // indexing a const document by a key it lacks is not allowed.
  for (std::size_t i = 0; i < document.value("aircraft", json::array()).size(); ++i) {
    const json& node = document["aircraft"][i];
    const std::string where = name + ".aircraft[" + std::to_string(i) + "]";
    AircraftModel model;
    model.title = text(node, "title", where, true);
    // Read only when present, because text() would return "" for a missing key and overwrite the
    // default "airplane". An explicit empty category therefore fails the check below.
    if (node.contains("category")) model.category = text(node, "category", where);
    if (model.category != "airplane" && model.category != "helicopter") {
      throw std::runtime_error(where + R"(.category: "airplane" or "helicopter")");
    }
    model.atcType = text(node, "atc_type", where);
    model.atcModel = text(node, "atc_model", where);
    model.heavy = node.value("heavy", false);
    model.engines = static_cast<int>(node.value("engines", 2));
    model.wingSpanFeet = number(node, "wing_span_ft", where);
    model.staticCgToGroundFeet = number(node, "static_cg_to_ground_ft", where);
    model.staticPitchDegrees = number(node, "static_pitch_deg", where);
    model.cruiseAltitudeFeet = number(node, "cruise_altitude_ft", where);
    model.cruiseSpeedKnots = number(node, "cruise_speed_kt", where);
    model.climbSpeedKnots = number(node, "climb_speed_kt", where);
    model.vs0Knots = number(node, "vs0_kt", where);
    model.vs1Knots = number(node, "vs1_kt", where);
    model.takeoffSpeedKnots = number(node, "takeoff_speed_kt", where);
    model.descentRateFpm = number(node, "descent_rate_fpm", where);
    for (const json& livery : node.value("liveries", json::array())) {
      if (!livery.is_string() || livery.get<std::string>().size() >= simconnect::kTitleSize) {
        throw std::runtime_error(where + ".liveries: strings of at most 255 bytes");
      }
      model.liveries.push_back(livery.get<std::string>());
    }
    // findLivery() and the control command that creates objects take the front of this list
    // without checking, so an aircraft without liveries must not get in.
    if (model.liveries.empty()) throw std::runtime_error(where + ".liveries: at least one livery");
    if (model.engines < 1 || model.engines > 4) throw std::runtime_error(where + ".engines: 1 to 4");
    catalogue.aircraft.push_back(std::move(model));
  }
  for (std::size_t i = 0; i < document.value("objects", json::array()).size(); ++i) {
    const json& node = document["objects"][i];
    const std::string where = name + ".objects[" + std::to_string(i) + "]";
    // The category is not checked here. One other than "boat" or "ground", such as "static" or an
    // empty one, is listed by liveries() only when all types are asked for.
    catalogue.objects.push_back({text(node, "title", where, true), text(node, "category", where)});
  }
  return catalogue;
}

// Duplicate titles are not refused on loading; the first in file order is the one found.
const AircraftModel* Catalogue::findAircraft(std::string_view title) const {
  for (const auto& model : aircraft) {
    if (equalsIgnoringCase(model.title, title)) return &model;
  }
  return nullptr;
}

const ObjectModel* Catalogue::findObject(std::string_view title) const {
  for (const auto& model : objects) {
    if (equalsIgnoringCase(model.title, title)) return &model;
  }
  return nullptr;
}

// Returns the name as the catalogue spells it, so a caller that passes other capitals gets the
// installed form. The empty name relies on the list having at least one entry, which load()
// ensures.
const std::string* Catalogue::findLivery(const AircraftModel& model, std::string_view livery) const {
  if (livery.empty()) return &model.liveries.front();
  for (const auto& name : model.liveries) {
    if (equalsIgnoringCase(name, livery)) return &name;
  }
  return nullptr;
}

std::vector<std::pair<std::string, std::string>> Catalogue::liveries(std::uint32_t objectType) const {
  std::vector<std::pair<std::string, std::string>> out;
  const bool all = objectType == SIMCONNECT_SIMOBJECT_TYPE_ALL;
  for (const auto& model : aircraft) {
    // A category belongs to one object type, and the ALL type takes everything. An aircraft gives
    // one pair for each livery.
    const bool wanted =
        all || (objectType == SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT && model.category == "airplane") ||
        (objectType == SIMCONNECT_SIMOBJECT_TYPE_HELICOPTER && model.category == "helicopter");
    if (!wanted) continue;
    for (const auto& livery : model.liveries) out.emplace_back(model.title, livery);
  }
  for (const auto& model : objects) {
    const bool wanted = all || (objectType == SIMCONNECT_SIMOBJECT_TYPE_BOAT && model.category == "boat") ||
                        (objectType == SIMCONNECT_SIMOBJECT_TYPE_GROUND && model.category == "ground");
    // Objects have no liveries, so they appear once with an empty one.
    if (wanted) out.emplace_back(model.title, "");
  }
  return out;
}

}  // namespace simhost
