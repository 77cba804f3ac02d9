/*
 * Keeps the state of a simulated world and moves it forward frame by frame. Numbers live in maps
 * keyed by variable, one shared by the world and one per object, while altitude above ground,
 * magnetic heading, dates and the like are computed from them and the clock on each read. Outside
 * requests pass kind, permission and unit checks in readNumber and writeNumber; the host's own
 * code goes by name through value and set, in storage units and without those checks. The
 * constructor builds the user's aircraft, and advanceFrame then drives the scenario, the traffic
 * tracks and the remaining AI objects in that order. World takes no lock of its own.
 */
#include "world.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <numbers>
#include <stdexcept>

#include "text_util.h"
#include "units.h"

namespace simhost {
namespace {

constexpr double kFeetPerMetre = 1.0 / 0.3048;
// Used for latitude as it is; for longitude moveAiObjects scales it by the cosine of the latitude.
constexpr double kMetresPerDegree = 111320.0;
// Altimeter: about 27.3 feet for each millibar near sea level.
constexpr double kFeetPerMillibar = 27.3;
constexpr double kStandardPressure = 1013.25;
constexpr double kSecondsFrom0001To1970 = 62135596800.0;

// Parses a name once and hands out the cached result afterwards. The reference stays valid after
// the lock is released because std::map never moves its nodes and nothing is erased here. A name
// that doesn't parse is a mistake in the calling code, hence logic_error.
const VariableRef& var(std::string_view name) {
  static std::mutex mutex;
  static std::map<std::string, VariableRef, std::less<>> cache;
  std::lock_guard lock(mutex);
  auto it = cache.find(name);
  if (it == cache.end()) {
    auto parsed = parseVariable(name);
    if (!parsed) throw std::logic_error("unknown variable " + std::string(name));
    it = cache.emplace(std::string(name), *parsed).first;
  }
  return it->second;
}

// std::fmod keeps the sign of its input, so negative results need a full turn added: -10 becomes
// 350, while 725 becomes 5.
double wrap360(double degrees) {
  double value = std::fmod(degrees, 360.0);
  return value < 0 ? value + 360.0 : value;
}

// Haversine great-circle distance on a sphere of radius 6371 km. The squared sine makes it work
// across the 180° meridian: longitudes 179.5 and -179.5 differ by 359°, which gives the same
// result as 1°.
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
  // Reached only by a value outside the enumerators, as every kind returns above.
  return "";
}

// Throws runtime_error when the scenario's aircraft or livery is not in the catalogue. The
// scenario needs at least one keyframe, since the first one is read below. The body uses the
// members, not the parameters, because those have been moved from.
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
  // Taken before the pointer is moved into the map; the object itself stays at the same address,
  // so the reference remains good.
  SimObject& object = *user;
  objects_.emplace(kUserObjectId, std::move(user));
  applyAircraftModel(object, *model);
  object.livery = *livery;
  object.strings[var("ATC ID").key()] = scenario_.atcId;
  object.strings[var("ATC AIRLINE").key()] = scenario_.atcAirline;
  object.strings[var("ATC FLIGHT NUMBER").key()] = scenario_.atcFlightNumber;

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
  // Engine indexes start at 1. An engine count above the variables' maxIndex would make var throw.
  for (int engine = 1; engine <= model->engines; ++engine) {
    set(object, "GENERAL ENG COMBUSTION:" + std::to_string(engine), 1);
    set(object, "TURB ENG N1:" + std::to_string(engine), 22);
    set(object, "TURB ENG N2:" + std::to_string(engine), 62);
  }
  // A step of zero puts the aircraft at the start of its track without using up scenario time.
  flyScenario(0);
  // lastKeyframe_ starts at 0, so flyScenario sees no change while the track is at keyframe 0 and
  // leaves the discrete settings alone. They are therefore set here by hand.
  const Keyframe& first = scenario_.keyframes.front();
  set(object, "GEAR HANDLE POSITION", first.gearDown ? 1 : 0);
  set(object, "FLAPS HANDLE INDEX", first.flapsIndex);
  if (first.cameraState) set(object, "CAMERA STATE", *first.cameraState);
}

// Only the arguments are upper-cased, so airports must hold their codes in upper case to be found.
// An empty region matches any, and the first match in list order wins.
std::shared_ptr<const Airport> World::findAirport(std::string_view icao, std::string_view region) const {
  const std::string wantedIcao = upper(icao);
  const std::string wantedRegion = upper(region);
  for (const auto& airport : airports_) {
    if (airport->icao == wantedIcao && (wantedRegion.empty() || airport->region == wantedRegion))
      return airport;
  }
  return nullptr;
}

SimObject* World::find(std::uint32_t id) {
  auto it = objects_.find(id == 0 ? kUserObjectId : id);
  return it == objects_.end() ? nullptr : it->second.get();
}

const SimObject* World::find(std::uint32_t id) const {
  auto it = objects_.find(id == 0 ? kUserObjectId : id);
  return it == objects_.end() ? nullptr : it->second.get();
}

// The order is by ascending id, as the map keeps it. The pointers don't own the objects and dangle
// once an object is removed.
std::vector<const SimObject*> World::objects() const {
  std::vector<const SimObject*> out;
  for (const auto& [id, object] : objects_) out.push_back(object.get());
  return out;
}

// Raw read in storage units that ignores whether the variable is a computed one. A value never
// written reads as the catalogue's initial. Local variables must not get here, because info is
// dereferenced.
double World::stored(const SimObject& object, const VariableRef& variable) const {
  const auto& store = variable.info->world ? worldNumbers_ : object.numbers;
  auto it = store.find(variable.key());
  return it == store.end() ? variable.info->initial : it->second;
}

void World::store(SimObject& object, const VariableRef& variable, double value) {
  // Booleans are kept as exactly 0 or 1, so a write of 5 reads back as 1.
  if (variable.info->dimension == Dimension::kBool) value = value != 0 ? 1 : 0;
  (variable.info->world ? worldNumbers_ : object.numbers)[variable.key()] = value;
}

double World::value(const SimObject& object, std::string_view variable) const {
  const VariableRef& ref = var(variable);
  return ref.info->special == Special::kNone ? stored(object, ref) : readSpecial(object, ref);
}

// Writes the stored number even for a variable that isn't settable. For a computed variable it has
// no effect on value, which doesn't look at the store for those.
void World::set(SimObject& object, std::string_view variable, double value) {
  store(object, var(variable), value);
}

// Computes a variable in storage units. Its inputs come from stored rather than value, so the
// function never calls itself. Plain variables are passed on to stored, which lets readNumber send
// everything through here.
double World::readSpecial(const SimObject& object, const VariableRef& variable) const {
  const double latitude = stored(object, var("PLANE LATITUDE"));
  const double longitude = stored(object, var("PLANE LONGITUDE"));
  const double altitude = stored(object, var("PLANE ALTITUDE"));
  const double seaLevel = stored(object, var("SEA LEVEL PRESSURE"));
  // Floor rather than truncation keeps the time of day positive for moments before 1970.
  const double days = std::floor(unixTime_ / 86400.0);
  const double localSeconds = unixTime_ + scenario_.localOffsetHours * 3600.0;
  const CivilDate date = civilFromDays(static_cast<std::int64_t>(days));
  switch (variable.info->special) {
    case Special::kNone:
      return stored(object, variable);
    case Special::kAltitudeAboveGround:
      return altitude - groundElevationFeet(latitude, longitude);
    case Special::kAltitudeAboveGroundMinusCg:
      return altitude - groundElevationFeet(latitude, longitude) - stored(object, var("STATIC CG TO GROUND"));
    case Special::kGroundAltitude:
      return groundElevationFeet(latitude, longitude);
    case Special::kIndicatedAltitude:
      // Each millibar the altimeter is set above the actual pressure adds 27.3 feet: set to
      // 1013.25 with 1003.25 outside, it shows 273 feet too much.
      return altitude + (stored(object, var("KOHLSMAN SETTING MB:1")) - seaLevel) * kFeetPerMillibar;
    case Special::kPressureAltitude:
      return altitude + (kStandardPressure - seaLevel) * kFeetPerMillibar;
    case Special::kHeadingMagnetic:
      // Variation is subtracted going from true to magnetic, and writeNumber adds it back. True 5
      // with a variation of 10 gives -5, wrapped to 355.
      return wrap360(stored(object, var("PLANE HEADING DEGREES TRUE")) - magvarAt(latitude, longitude));
    case Special::kMagvar:
      return magvarAt(latitude, longitude);
    // The setting is kept once, under the millibar variable with the same index, so both variables
    // always agree. The number returned is in that variable's storage unit, so this one must be
    // catalogued with the same storage unit for readNumber to convert it correctly.
    case Special::kKohlsmanHg: {
      VariableRef mb = var("KOHLSMAN SETTING MB");
      mb.index = variable.index;
      return stored(object, mb);
    }
    case Special::kZuluTime:
      return unixTime_ - days * 86400.0;
    case Special::kLocalTime:
      // Floor also covers a local time that falls before 1970: 02:00 UTC on the first day with an
      // offset of -5 hours is -10800 seconds, which becomes 75600, or 21:00.
      return localSeconds - std::floor(localSeconds / 86400.0) * 86400.0;
    case Special::kAbsoluteTime:
      return unixTime_ + kSecondsFrom0001To1970;
    case Special::kZuluDayOfWeek:
      // Sunday is 0, so day 0 gives 4. The second modulo is for days before 1970, where % yields
      // negatives: day -5 gives -1, then 6, a Saturday.
      return static_cast<double>(((static_cast<std::int64_t>(days) + 4) % 7 + 7) %
                                 7);  // 1970-01-01 was a Thursday
    case Special::kZuluDayOfYear:
      // Counts from 1: 1 February is 31 days after 1 January and gives 32.
      return days - static_cast<double>(daysFromCivil(date.year, 1, 1)) + 1;
    case Special::kZuluDayOfMonth:
      return date.day;
    case Special::kZuluMonth:
      return date.month;
    case Special::kZuluYear:
      return date.year;
    case Special::kTimeOfDay: {
      const double hour = (localSeconds - std::floor(localSeconds / 86400.0) * 86400.0) / 3600.0;
      if (hour >= 5 && hour < 7) return 0;    // dawn
      if (hour >= 7 && hour < 18) return 1;   // day
      if (hour >= 18 && hour < 20) return 2;  // dusk
      return 3;                               // night
    }
    case Special::kFreezeLatLon:
      return object.frozenLatLon ? 1 : 0;
    case Special::kFreezeAltitude:
      return object.frozenAltitude ? 1 : 0;
    case Special::kFreezeAttitude:
      return object.frozenAttitude ? 1 : 0;
    case Special::kIsUser:
      return object.kind == ObjectKind::kUser ? 1 : 0;
    // These are text; readString takes them from the object's own fields.
    case Special::kTitle:
    case Special::kLivery:
      return 0;
  }
  return 0;
}

// On any result but kOk, out is left untouched.
Access World::readNumber(const SimObject& object, const VariableRef& variable, const Unit* unit,
                         double& out) const {
  if (variable.isLocal()) {
    // Locals belong to the world, not to the object passed in, and an unset one reads as 0. They
    // are held multiplied by the unit's factor, with no check of dimension: 10 written in a unit
    // of factor 2 is held as 20, and reads as 10 in that unit or 20 with none.
    auto it = locals_.find(upper(variable.local));
    const double base = it == locals_.end() ? 0.0 : it->second;
    out = unit == nullptr ? base : base / unit->factor;
    return Access::kOk;
  }
  if (variable.info->text) return Access::kWrongKind;
  // The result is dereferenced below, so each number variable in the catalogue needs a storageUnit
  // that findUnit knows.
  const Unit* storage = findUnit(variable.info->storageUnit);
  const Unit* target = unitFor(*variable.info, unit);
  if (target == nullptr) return Access::kIncompatibleUnit;
  out = convert(readSpecial(object, variable), *storage, *target);
  return Access::kOk;
}

// A local or number variable gives an empty string, just like a text variable that was never
// written, so callers can't tell these apart from the result.
std::string World::readString(const SimObject& object, const VariableRef& variable) const {
  if (variable.info == nullptr) return {};
  if (variable.info->special == Special::kTitle) return object.title;
  if (variable.info->special == Special::kLivery) return object.livery;
  auto it = object.strings.find(variable.key());
  return it == object.strings.end() ? std::string() : it->second;
}

// Nothing is stored unless the result is kOk. A position, altitude or attitude written to an
// aircraft on a track lasts only until the next applyKeyframe, unless the matching freeze flag is
// set or the scenario is paused.
Access World::writeNumber(SimObject& object, const VariableRef& variable, const Unit* unit, double value) {
  if (variable.isLocal()) {
    locals_[upper(variable.local)] = unit == nullptr ? value : value * unit->factor;
    return Access::kOk;
  }
  if (variable.info->text) return Access::kWrongKind;
  if (!variable.info->settable) return Access::kReadOnly;
  const Unit* storage = findUnit(variable.info->storageUnit);
  const Unit* source = unitFor(*variable.info, unit);
  if (source == nullptr) return Access::kIncompatibleUnit;
  // Converted before the switch, so the cases below can add it directly to other values in storage
  // units.
  const double converted = convert(value, *source, *storage);
  const double latitude = stored(object, var("PLANE LATITUDE"));
  const double longitude = stored(object, var("PLANE LONGITUDE"));
  // A computed variable has no value of its own to change, so the write is turned back into the
  // input it is derived from. With ground at 1000 feet, writing 50 above ground stores a plane
  // altitude of 1050.
  switch (variable.info->special) {
    case Special::kAltitudeAboveGround:
      set(object, "PLANE ALTITUDE", groundElevationFeet(latitude, longitude) + converted);
      return Access::kOk;
    case Special::kAltitudeAboveGroundMinusCg:
      set(object, "PLANE ALTITUDE",
          groundElevationFeet(latitude, longitude) + stored(object, var("STATIC CG TO GROUND")) + converted);
      return Access::kOk;
    case Special::kHeadingMagnetic:
      set(object, "PLANE HEADING DEGREES TRUE", wrap360(converted + magvarAt(latitude, longitude)));
      return Access::kOk;
    case Special::kKohlsmanHg: {
      VariableRef mb = var("KOHLSMAN SETTING MB");
      mb.index = variable.index;
      store(object, mb, converted);
      return Access::kOk;
    }
    default:
      store(object, variable, converted);
      return Access::kOk;
  }
}

Access World::writeString(SimObject& object, const VariableRef& variable, std::string_view value) {
  if (variable.info == nullptr || !variable.info->text) return Access::kWrongKind;
  if (!variable.info->settable) return Access::kReadOnly;
  object.strings[variable.key()] = std::string(value);
  return Access::kOk;
}

InitPosition World::position(const SimObject& object) const {
  InitPosition p;
  p.latitude = value(object, "PLANE LATITUDE");
  p.longitude = value(object, "PLANE LONGITUDE");
  p.altitudeFeet = value(object, "PLANE ALTITUDE");
  p.pitch = value(object, "PLANE PITCH DEGREES");
  p.bank = value(object, "PLANE BANK DEGREES");
  p.heading = value(object, "PLANE HEADING DEGREES TRUE");
  p.onGround = value(object, "SIM ON GROUND") != 0;
  p.airspeed = value(object, "AIRSPEED INDICATED");
  return p;
}

// On the ground this reads STATIC CG TO GROUND and STATIC PITCH, so an aircraft's model must be
// applied first. The one airspeed given also becomes the true airspeed and ground velocity, and
// the latter is what moveAiObjects moves the object by.
void World::place(SimObject& object, const InitPosition& p) {
  set(object, "PLANE LATITUDE", p.latitude);
  set(object, "PLANE LONGITUDE", p.longitude);
  set(object, "PLANE HEADING DEGREES TRUE", wrap360(p.heading));
  set(object, "SIM ON GROUND", p.onGround ? 1 : 0);
  if (p.onGround) {
    // On the ground the aircraft rests on its gear, whatever altitude and attitude were asked for.
    set(object, "PLANE ALTITUDE",
        groundElevationFeet(p.latitude, p.longitude) + value(object, "STATIC CG TO GROUND"));
    set(object, "PLANE PITCH DEGREES", value(object, "STATIC PITCH"));
    set(object, "PLANE BANK DEGREES", 0);
  } else {
    set(object, "PLANE ALTITUDE", p.altitudeFeet);
    set(object, "PLANE PITCH DEGREES", p.pitch);
    set(object, "PLANE BANK DEGREES", p.bank);
  }
  set(object, "AIRSPEED INDICATED", p.airspeed);
  set(object, "AIRSPEED TRUE", p.airspeed);
  set(object, "GROUND VELOCITY", p.airspeed);
}

// Sets the title and the model's figures but not the livery, which each caller sets itself.
void World::applyAircraftModel(SimObject& object, const AircraftModel& model) {
  object.title = model.title;
  object.strings[var("ATC TYPE").key()] = model.atcType;
  object.strings[var("ATC MODEL").key()] = model.atcModel;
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

SimObject& World::createAircraft(const AircraftModel& model, const std::string& livery,
                                 std::string_view tailNumber, const InitPosition& position,
                                 std::uint32_t owner, ObjectKind kind) {
  auto object = std::make_unique<SimObject>();
  // Ids count up from 101 and are not handed out again after a removal, so an old id doesn't come
  // to mean a new object.
  object->id = nextObjectId_++;
  object->kind = kind;
  object->owner = owner;
  object->aiControlled = true;
  object->livery = livery;
  SimObject& created = *object;
  objects_.emplace(created.id, std::move(object));
  applyAircraftModel(created, model);
  created.strings[var("ATC ID").key()] = std::string(tailNumber);
  set(created, "COM ACTIVE FREQUENCY:1", 122.8);
  set(created, "COM STANDBY FREQUENCY:1", 122.8);
  set(created, "KOHLSMAN SETTING MB:1", value(created, "SEA LEVEL PRESSURE"));
  // Must follow applyAircraftModel, which supplies the gear height and pitch used for a place on
  // the ground.
  place(created, position);
  return created;
}

SimObject& World::createObject(std::string_view title, const InitPosition& position, std::uint32_t owner) {
  // A title that names an aircraft gets the full aircraft setup with its first livery, though its
  // kind stays kObject. The model needs at least one livery.
  if (const AircraftModel* model = catalogue_.findAircraft(title)) {
    return createAircraft(*model, model->liveries.front(), "", position, owner, ObjectKind::kObject);
  }
  auto object = std::make_unique<SimObject>();
  object->id = nextObjectId_++;
  object->kind = ObjectKind::kObject;
  object->owner = owner;
  object->aiControlled = true;
  const ObjectModel* model = catalogue_.findObject(title);
  // A title unknown to the catalogue is accepted as given. With no aircraft model applied, place
  // falls back on the initial values for gear height and pitch.
  object->title = model != nullptr ? model->title : std::string(title);
  SimObject& created = *object;
  objects_.emplace(created.id, std::move(object));
  place(created, position);
  return created;
}

bool World::remove(std::uint32_t id) {
  // The user's aircraft must stay, because user() dereferences the result of find unchecked.
  if (id == 0 || id == kUserObjectId) return false;
  // An entry in traffic_ may remain for this id; flyTraffic drops it on its next pass.
  return objects_.erase(id) > 0;
}

std::vector<std::uint32_t> World::removeOwnedBy(std::uint32_t client) {
  std::vector<std::uint32_t> removed;
  for (auto it = objects_.begin(); it != objects_.end();) {
    // Client 0 is ruled out because owner 0 marks the user's aircraft and the traffic, which
    // belong to no client.
    if (it->second->owner == client && client != 0) {
      removed.push_back(it->first);
      it = objects_.erase(it);
    } else {
      ++it;
    }
  }
  return removed;
}

const Airport* World::nearestAirport(double latitude, double longitude, double withinKm) const {
  const Airport* best = nullptr;
  double bestDistance = withinKm;
  for (const auto& airport : airports_) {
    const double distance = distanceKm(latitude, longitude, airport->latitude, airport->longitude);
    // The limit shrinks to the best distance so far. An airport exactly at withinKm still counts,
    // and of two equally near the later one wins.
    if (distance <= bestDistance) {
      best = airport.get();
      bestDistance = distance;
    }
  }
  return best;
}

// The ground is flat at the nearest airport's elevation within 30 km and at 0 beyond, so it
// changes in a step at that edge. An airport at 100 metres gives about 328 feet.
double World::groundElevationFeet(double latitude, double longitude) const {
  const Airport* airport = nearestAirport(latitude, longitude, 30.0);
  return airport == nullptr ? 0.0 : airport->altitudeMetres * kFeetPerMetre;
}

double World::magvarAt(double latitude, double longitude) const {
  const Airport* airport = nearestAirport(latitude, longitude, 300.0);
  return airport == nullptr ? 0.0 : airport->magvar;
}

void World::flyScenario(double dt) {
  SimObject& object = user();
  // A paused scenario leaves the aircraft where it is, so values set meanwhile stay.
  if (scenarioPaused_) return;
  // Time adds up only while not paused, so the track resumes where it stopped even though
  // unixTime_ has moved on.
  scenarioTime_ += dt;
  applyKeyframe(object, scenario_.sample(scenarioTime_));
  // Discrete settings change only when the track passes a keyframe, so events in between stick.
  const std::size_t index = scenario_.keyframeIndex(scenarioTime_);
  // Comparing for a difference, not for a larger index, also catches a track that goes back to an
  // earlier keyframe. If one step passes several keyframes, only the last one's settings are
  // applied.
  if (index != lastKeyframe_) {
    lastKeyframe_ = index;
    const Keyframe& passed = scenario_.keyframes[index];
    const double gear = passed.gearDown ? 1 : 0;
    set(object, "GEAR HANDLE POSITION", gear);
    set(object, "GEAR LEFT POSITION", gear);
    set(object, "GEAR RIGHT POSITION", gear);
    set(object, "GEAR CENTER POSITION", gear);
    set(object, "FLAPS HANDLE INDEX", passed.flapsIndex);
    set(object, "TRAILING EDGE FLAPS LEFT PERCENT", passed.flapsIndex * 25);
    set(object, "TRAILING EDGE FLAPS RIGHT PERCENT", passed.flapsIndex * 25);
    if (passed.cameraState) set(object, "CAMERA STATE", *passed.cameraState);
  }
}

// Each freeze flag holds back its own group of values, while speeds and the on-ground state are
// written regardless. True airspeed is taken as 2% above indicated per 1000 feet: 250 knots at
// 10000 feet gives 300.
void World::applyKeyframe(SimObject& object, const Keyframe& now) {
  if (!object.frozenLatLon) {
    set(object, "PLANE LATITUDE", now.latitude);
    set(object, "PLANE LONGITUDE", now.longitude);
  }
  if (!object.frozenAltitude) {
    set(object, "PLANE ALTITUDE", now.altitudeFeet);
    set(object, "VERTICAL SPEED", now.verticalSpeedFpm);
  }
  if (!object.frozenAttitude) {
    set(object, "PLANE HEADING DEGREES TRUE", now.headingTrue);
    set(object, "PLANE PITCH DEGREES", now.pitch);
    set(object, "PLANE BANK DEGREES", now.bank);
  }
  set(object, "AIRSPEED INDICATED", now.indicatedKnots);
  set(object, "AIRSPEED TRUE", now.indicatedKnots * (1 + now.altitudeFeet / 1000.0 * 0.02));
  set(object, "GROUND VELOCITY", now.groundKnots);
  set(object, "SIM ON GROUND", now.onGround ? 1 : 0);
}

// Throws runtime_error at the first flight whose aircraft or livery is not installed; the flights
// before it stay in the world.
void World::addTraffic(const std::vector<TrafficFlight>& flights) {
  for (const TrafficFlight& flight : flights) {
    const AircraftModel* model = catalogue_.findAircraft(flight.title);
    if (model == nullptr)
      throw std::runtime_error("traffic aircraft \"" + flight.title + "\" is not installed");
    const std::string* livery =
        flight.livery.empty() ? &model->liveries.front() : catalogue_.findLivery(*model, flight.livery);
    if (livery == nullptr)
      throw std::runtime_error("traffic livery \"" + flight.livery + "\" is not installed");
    const Keyframe& first = flight.track.keyframes.front();
    // Positional, so the values must keep the order of the fields in InitPosition.
    const InitPosition start{first.latitude, first.longitude,   first.altitudeFeet, first.pitch,
                             first.bank,     first.headingTrue, first.onGround,     first.indicatedKnots};
    SimObject& created = createAircraft(*model, *livery, flight.atcId, start, 0, ObjectKind::kAircraft);
    traffic_[created.id] = TrafficTrack{flight.track, unixTime_};
    // Replaces what place derived, such as the altitude on the ground and the ground velocity,
    // with the track's own values.
    applyKeyframe(created, first);
  }
}

// A track's time is the world clock less its start, so setZuluTime shifts the traffic along its
// tracks too. It also runs on while aiControlled is off, and an aircraft handed back jumps to
// where its track has got to.
void World::flyTraffic() {
  for (auto it = traffic_.begin(); it != traffic_.end();) {
    SimObject* object = find(it->first);
    if (object == nullptr) {
      it = traffic_.erase(it);  // removed by a client
      continue;
    }
    if (object->aiControlled)
      applyKeyframe(*object, it->second.track.sample(unixTime_ - it->second.startTime));
    ++it;
  }
}

// Dead reckoning along the true heading at ground velocity; altitude and vertical speed play no
// part. At 360 knots an object covers 185.2 metres a second, about 0.00166° of latitude when
// heading north.
void World::moveAiObjects(double dt) {
  for (auto& [id, object] : objects_) {
    if (object->kind == ObjectKind::kUser || !object->aiControlled || object->frozenLatLon) continue;
    if (traffic_.contains(id)) continue;  // flies its track instead
    const double knots = value(*object, "GROUND VELOCITY");
    if (knots <= 0) continue;
    const double heading = value(*object, "PLANE HEADING DEGREES TRUE") * std::numbers::pi / 180.0;
    const double metres = knots * 1852.0 / 3600.0 * dt;
    const double latitude = value(*object, "PLANE LATITUDE");
    const double longitude = value(*object, "PLANE LONGITUDE");
    // Degrees of longitude shrink towards the poles: at 60° the same distance spans twice as many.
    // The floor of 0.01 keeps the division from blowing up near a pole.
    const double cosLat = std::max(std::cos(latitude * std::numbers::pi / 180.0), 0.01);
    set(*object, "PLANE LATITUDE", latitude + metres * std::cos(heading) / kMetresPerDegree);
    set(*object, "PLANE LONGITUDE", longitude + metres * std::sin(heading) / (kMetresPerDegree * cosLat));
  }
}

// The clock moves first because flyTraffic samples its tracks by unixTime_. The frame rate must
// not be zero; at 30 each call adds a thirtieth of a second.
void World::advanceFrame() {
  const double dt = 1.0 / frameRate_;
  ++frame_;
  unixTime_ += dt;
  flyScenario(dt);
  flyTraffic();
  moveAiObjects(dt);
}

}  // namespace simhost
