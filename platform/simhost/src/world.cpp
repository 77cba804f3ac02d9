/*
 * Builds the world from its catalogue, airports and scenario, and owns the objects in a map from
 * id to heap object. The constructor creates the user's aircraft under id 1. Later objects get a
 * fresh id, go into the map and are then filled in: model values first, position after, because
 * resting on the ground depends on the model's gear height and pitch. Ground elevation and
 * magnetic variation come from the nearest airport, so the terrain is flat around an airport and
 * at zero away from them.
 */
#include "world.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "text_util.h"

namespace simhost {
namespace {

constexpr double kFeetPerMetre = 1.0 / 0.3048;

// Great-circle distance by the haversine formula, with a mean Earth radius of 6371 km; one degree
// of latitude gives about 111.2 km. The squared sine of half the difference makes -359 degrees of
// longitude count like 1, so points on both sides of the 180th meridian come out close together.
double distanceKm(double lat1, double lon1, double lat2, double lon2) {
  const double rad = std::numbers::pi / 180.0;
  const double dLat = (lat2 - lat1) * rad;
  const double dLon = (lon2 - lon1) * rad;
  const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dLon / 2) * std::sin(dLon / 2);
  return 6371.0 * 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

}  // namespace

std::string_view kindName(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::kUser:
      return "user";
    case ObjectKind::kAircraft:
      return "aircraft";
    case ObjectKind::kParked:
      return "parked";
    case ObjectKind::kObject:
      return "object";
  }
  // Reached only for a value outside the enumerators. With no default label, compilers can warn
  // when a new kind is missing from the switch.
  return "";
}

// The arguments are moved into the members, so the body must read catalogue_ and scenario_, not
// the parameters. An aircraft or livery that is not in the catalogue ends construction with an
// exception.
World::World(Catalogue catalogue, std::vector<std::shared_ptr<const Airport>> airports, Scenario scenario,
             double frameRate)
    : catalogue_(std::move(catalogue)),
      airports_(std::move(airports)),
      scenario_(std::move(scenario)),
      frameRate_(frameRate) {
  const AircraftModel* model = catalogue_.findAircraft(scenario_.aircraftTitle);
  if (model == nullptr)
    throw std::runtime_error("scenario aircraft \"" + scenario_.aircraftTitle + "\" is not installed");
  const std::string* livery = catalogue_.findLivery(*model, scenario_.livery);
  if (livery == nullptr)
    throw std::runtime_error("scenario livery \"" + scenario_.livery + "\" is not installed");
  unixTime_ = static_cast<double>(scenario_.startUnixSeconds);

  auto user = std::make_unique<SimObject>();
  user->id = kUserObjectId;
  user->kind = ObjectKind::kUser;
  // The reference is taken before the pointer moves into the map; the object itself stays at the
  // same heap address, so it remains valid.
  SimObject& object = *user;
  // Must come before flyScenario(), which reaches the aircraft through user() and so dereferences
  // what find() returns.
  objects_.emplace(kUserObjectId, std::move(user));
  applyAircraftModel(object, *model);
  object.livery = *livery;
  // Text goes straight into the string store because set() takes numbers; this also passes by the
  // settable check of writeString().
  object.strings[knownVariable("ATC ID").key()] = scenario_.atcId;
  object.strings[knownVariable("ATC AIRLINE").key()] = scenario_.atcAirline;
  object.strings[knownVariable("ATC FLIGHT NUMBER").key()] = scenario_.atcFlightNumber;

  set(object, "SEA LEVEL PRESSURE", scenario_.seaLevelPressureMb);
  set(object, "KOHLSMAN SETTING MB:1", scenario_.seaLevelPressureMb);
  set(object, "AMBIENT WIND DIRECTION", scenario_.windDirection);
  set(object, "AMBIENT WIND VELOCITY", scenario_.windKnots);
  set(object, "COM ACTIVE FREQUENCY:1", scenario_.com1Active);
  set(object, "COM STANDBY FREQUENCY:1", scenario_.com1Standby);
  set(object, "COM ACTIVE FREQUENCY:2", scenario_.com2Active);
  set(object, "COM STANDBY FREQUENCY:2", scenario_.com2Standby);
  set(object, "TRANSPONDER CODE:1", scenario_.transponderCode);
  set(object, "TRANSPONDER STATE:1", scenario_.transponderState);
  set(object, "CAMERA STATE", scenario_.cameraState);
  // Engine indexes count from 1, so a model with two engines fills ":1" and ":2", and one with
  // none fills nothing.
  for (int engine = 1; engine <= model->engines; ++engine) {
    set(object, "GENERAL ENG COMBUSTION:" + std::to_string(engine), 1);
    set(object, "TURB ENG N1:" + std::to_string(engine), 22);
    set(object, "TURB ENG N2:" + std::to_string(engine), 62);
  }
  // A step of 0 puts the aircraft at the start of the track. While the keyframe index is still 0
  // it equals lastKeyframe_, so flyScenario() leaves gear, flaps and camera alone, and the first
  // keyframe's settings are applied below. The scenario needs at least one keyframe.
  flyScenario(0);
  const Keyframe& first = scenario_.keyframes.front();
  set(object, "GEAR HANDLE POSITION", first.gearDown ? 1 : 0);
  set(object, "FLAPS HANDLE INDEX", first.flapsIndex);
  // A camera state in the first keyframe replaces the scenario's general one set above.
  if (first.cameraState) set(object, "CAMERA STATE", *first.cameraState);
}

// The wanted codes are upper-cased but the airports' codes are compared as they are, so those must
// be held in upper case. An empty region matches any region, and the first match in list order
// wins. The result shares ownership, so it can outlive the world.
std::shared_ptr<const Airport> World::findAirport(std::string_view icao, std::string_view region) const {
  const std::string wantedIcao = upper(icao);
  const std::string wantedRegion = upper(region);
  for (const auto& airport : airports_) {
    if (airport->icao == wantedIcao && (wantedRegion.empty() || airport->region == wantedRegion))
      return airport;
  }
  return nullptr;
}

// The pointer stays valid while other objects come and go, but not after this object is removed.
SimObject* World::find(std::uint32_t id) {
  auto it = objects_.find(id == 0 ? kUserObjectId : id);
  return it == objects_.end() ? nullptr : it->second.get();
}

const SimObject* World::find(std::uint32_t id) const {
  auto it = objects_.find(id == 0 ? kUserObjectId : id);
  return it == objects_.end() ? nullptr : it->second.get();
}

// The map orders the pointers by ascending id, so the user's aircraft comes first.
std::vector<const SimObject*> World::objects() const {
  std::vector<const SimObject*> out;
  for (const auto& [id, object] : objects_) out.push_back(object.get());
  return out;
}

// Leaves the livery to the caller. Has to run before place(), which reads STATIC CG TO GROUND and
// STATIC PITCH.
void World::applyAircraftModel(SimObject& object, const AircraftModel& model) {
  object.title = model.title;
  object.strings[knownVariable("ATC TYPE").key()] = model.atcType;
  object.strings[knownVariable("ATC MODEL").key()] = model.atcModel;
  set(object, "ATC HEAVY", model.heavy ? 1 : 0);
  set(object, "NUMBER OF ENGINES", model.engines);
  set(object, "WING SPAN", model.wingSpanFeet);
  set(object, "STATIC CG TO GROUND", model.staticCgToGroundFeet);
  set(object, "STATIC PITCH", model.staticPitchDegrees);
  set(object, "DESIGN CRUISE ALT", model.cruiseAltitudeFeet);
  set(object, "ESTIMATED CRUISE SPEED", model.cruiseSpeedKnots);
  set(object, "DESIGN SPEED CLIMB", model.climbSpeedKnots);
  set(object, "DESIGN SPEED VS0", model.vs0Knots);
  set(object, "DESIGN SPEED VS1", model.vs1Knots);
  set(object, "DESIGN TAKEOFF SPEED", model.takeoffSpeedKnots);
  set(object, "TYPICAL DESCENT RATE", model.descentRateFpm);
}

// Ids count up from 101 and are not reused after a removal, so an old id cannot come to mean a new
// object. The altimeter starts at the current sea level pressure, which makes the indicated
// altitude equal the true one until either setting changes.
SimObject& World::createAircraft(const AircraftModel& model, const std::string& livery,
                                 std::string_view tailNumber, const InitPosition& position,
                                 std::uint32_t owner, ObjectKind kind) {
  auto object = std::make_unique<SimObject>();
  object->id = nextObjectId_++;
  object->kind = kind;
  object->owner = owner;
  object->aiControlled = true;
  object->livery = livery;
  SimObject& created = *object;
  objects_.emplace(created.id, std::move(object));
  applyAircraftModel(created, model);
  created.strings[knownVariable("ATC ID").key()] = std::string(tailNumber);
  set(created, "COM ACTIVE FREQUENCY:1", 122.8);
  set(created, "COM STANDBY FREQUENCY:1", 122.8);
  set(created, "KOHLSMAN SETTING MB:1", value(created, "SEA LEVEL PRESSURE"));
  place(created, position);
  return created;
}

// A title of an installed aircraft gives a full aircraft with its first livery and no tail number,
// though its kind is still kObject. Other titles give a bare object; one the catalogue does not
// know is kept as the caller wrote it.
SimObject& World::createObject(std::string_view title, const InitPosition& position, std::uint32_t owner) {
  if (const AircraftModel* model = catalogue_.findAircraft(title)) {
    return createAircraft(*model, model->liveries.front(), "", position, owner, ObjectKind::kObject);
  }
  auto object = std::make_unique<SimObject>();
  object->id = nextObjectId_++;
  object->kind = ObjectKind::kObject;
  object->owner = owner;
  object->aiControlled = true;
  const ObjectModel* model = catalogue_.findObject(title);
  object->title = model != nullptr ? model->title : std::string(title);
  SimObject& created = *object;
  objects_.emplace(created.id, std::move(object));
  place(created, position);
  return created;
}

bool World::remove(std::uint32_t id) {
  // The user's aircraft must stay, since user() dereferences it unchecked. A removed traffic
  // aircraft's track is dropped later, by flyTraffic().
  if (id == 0 || id == kUserObjectId) return false;
  return objects_.erase(id) > 0;
}

std::vector<std::uint32_t> World::removeOwnedBy(std::uint32_t client) {
  std::vector<std::uint32_t> removed;
  for (auto it = objects_.begin(); it != objects_.end();) {
    // Owner 0 marks the user's aircraft and the traffic, so client 0 must match nothing.
    if (it->second->owner == client && client != 0) {
      removed.push_back(it->first);
      // erase() returns the next element; incrementing the erased iterator would be undefined.
      it = objects_.erase(it);
    } else {
      ++it;
    }
  }
  return removed;
}

const Airport* World::nearestAirport(double latitude, double longitude, double withinKm) const {
  const Airport* best = nullptr;
  // Starting at the limit makes it the cutoff as well: with a limit of 30 km, airports at 25 and
  // 12 km leave the one at 12, and one at 31 is passed over. An airport exactly at the limit
  // counts, and of two equally near the later in the list wins.
  double bestDistance = withinKm;
  for (const auto& airport : airports_) {
    const double distance = distanceKm(latitude, longitude, airport->latitude, airport->longitude);
    if (distance <= bestDistance) {
      best = airport.get();
      bestDistance = distance;
    }
  }
  return best;
}

// An airport at 100 m gives 328.1 feet anywhere nearer to it than to other airports, up to 30 km;
// beyond that the ground drops to 0 in one step.
double World::groundElevationFeet(double latitude, double longitude) const {
  const Airport* airport = nearestAirport(latitude, longitude, 30.0);
  return airport == nullptr ? 0.0 : airport->altitudeMetres * kFeetPerMetre;
}

// Variation changes slowly over distance, so an airport may be up to 300 km away, ten times as far
// as for elevation.
double World::magvarAt(double latitude, double longitude) const {
  const Airport* airport = nearestAirport(latitude, longitude, 300.0);
  return airport == nullptr ? 0.0 : airport->magvar;
}

}  // namespace simhost
