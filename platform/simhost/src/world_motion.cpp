// Motion: the user's aircraft along its scenario, AI traffic along its tracks, free AI objects along
// their headings; placing an object.
#include "world.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "units.h"

namespace simhost {
namespace {

// Length of a degree of latitude. A degree of longitude is shorter by the cosine of the latitude,
// which moveAiObjects() applies.
constexpr double kMetresPerDegree = 111320.0;

}  // namespace

// Values are taken in storage units without conversion. Passing the result back to place()
// restores an airborne object, but one on the ground gets its altitude, pitch and bank worked out
// anew.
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

// Ignores the freeze flags, unlike applyKeyframe(). The airspeed also becomes the ground velocity,
// so a free AI object placed with 100 knots starts moving at that speed on the next frame.
void World::place(SimObject& object, const InitPosition& p) {
  set(object, "PLANE LATITUDE", p.latitude);
  set(object, "PLANE LONGITUDE", p.longitude);
  set(object, "PLANE HEADING DEGREES TRUE", wrap360(p.heading));
  set(object, "SIM ON GROUND", p.onGround ? 1 : 0);
  // With ground at 328 feet and a static height of 9, the altitude becomes 337.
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

void World::flyScenario(double dt) {
  SimObject& object = user();
  // A paused scenario leaves the aircraft where it is, so values set meanwhile stay.
  if (scenarioPaused_) return;
  // The scenario has its own clock, so a pause does not skip part of the track and setZuluTime()
  // does not shift it.
  scenarioTime_ += dt;
  applyKeyframe(object, scenario_.sample(scenarioTime_));
  // Discrete settings change only when the track passes a keyframe, so events in between stick.
  const std::size_t index = scenario_.keyframeIndex(scenarioTime_);
  // If one step passes several keyframes, only the settings of the last one reached are applied.
  if (index != lastKeyframe_) {
    lastKeyframe_ = index;
    const Keyframe& passed = scenario_.keyframes[index];
    // Handle and gear legs change together, with no travel time. The flaps move 25 percent for
    // each index step, so index 2 means 50 percent.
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

// Shared by the scenario and the traffic. A freeze flag holds back its own group, while speeds and
// the ground flag are still written. True airspeed adds 2 percent per 1000 feet of the keyframe's
// altitude: 250 knots at 10000 feet gives 300.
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

// Flights are added one by one, so those before a missing aircraft or livery are already in the
// world when the exception leaves.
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
    const InitPosition start{first.latitude, first.longitude,   first.altitudeFeet, first.pitch,
                             first.bank,     first.headingTrue, first.onGround,     first.indicatedKnots};
    SimObject& created = createAircraft(*model, *livery, flight.atcId, start, 0, ObjectKind::kAircraft);
    // The track is stored by value, so the caller's list may go away. Starting at the current time
    // makes the flight begin at track time 0.
    traffic_[created.id] = TrafficTrack{flight.track, unixTime_};
    // Replaces what place() derived, such as a ground velocity equal to the airspeed, with the
    // keyframe's own values and adds the vertical speed.
    applyKeyframe(created, first);
  }
}

// Track time follows the world clock, so setZuluTime() moves traffic along its track. It also runs
// on while aiControlled is off; when control returns, the aircraft jumps to where the track is by
// then.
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

// Moves objects over a locally flat Earth, leaving altitude alone. At 360 knots an object covers
// 185.2 m in a second, which heading north is about 0.00166 degrees of latitude.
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
    // The floor takes effect beyond about 89.4 degrees and keeps the division below from blowing
    // up at the poles.
    const double cosLat = std::max(std::cos(latitude * std::numbers::pi / 180.0), 0.01);
    set(*object, "PLANE LATITUDE", latitude + metres * std::cos(heading) / kMetresPerDegree);
    set(*object, "PLANE LONGITUDE", longitude + metres * std::sin(heading) / (kMetresPerDegree * cosLat));
  }
}

// The step depends on the frame rate, not on real elapsed time: at 30 frames it is 1/30 second,
// and a rate of 0 is not allowed for. The clock moves first because flyTraffic() samples the
// tracks by it.
void World::advanceFrame() {
  const double dt = 1.0 / frameRate_;
  ++frame_;
  unixTime_ += dt;
  flyScenario(dt);
  flyTraffic();
  moveAiObjects(dt);
}

}  // namespace simhost
