// The simulated world: the clock, the weather, the user's aircraft flying its scenario, the AI
// objects, and every variable of every object with its unit conversions. Objects, airports and
// terrain are in world.cpp, variable access in world_variables.cpp, motion in world_motion.cpp.
#ifndef SIMHOST_WORLD_H
#define SIMHOST_WORLD_H

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "airport.h"
#include "catalogue.h"
#include "scenario.h"
#include "variables.h"

namespace simhost {

enum class ObjectKind { kUser, kAircraft, kParked, kObject };
std::string_view kindName(ObjectKind kind);

inline constexpr std::uint32_t kUserObjectId = 1;

struct SimObject {
  std::uint32_t id = 0;
  ObjectKind kind = ObjectKind::kUser;
  std::string title;
  std::string livery;
  std::uint32_t owner = 0;  // creating client; 0 for the user's aircraft
  bool aiControlled = false;
  bool frozenLatLon = false;
  bool frozenAltitude = false;
  bool frozenAttitude = false;
  std::unordered_map<std::uint32_t, double> numbers;  // by VariableRef::key(), in storage units
  std::unordered_map<std::uint32_t, std::string> strings;
};

struct InitPosition {
  double latitude = 0;
  double longitude = 0;
  double altitudeFeet = 0;
  double pitch = 0;
  double bank = 0;
  double heading = 0;
  bool onGround = false;
  double airspeed = 0;
};

enum class Access { kOk, kReadOnly, kIncompatibleUnit, kWrongKind };

class World {
 public:
  World(Catalogue catalogue, std::vector<std::shared_ptr<const Airport>> airports, Scenario scenario,
        double frameRate);

  const Catalogue& catalogue() const { return catalogue_; }
  const std::vector<std::shared_ptr<const Airport>>& airports() const { return airports_; }
  std::shared_ptr<const Airport> findAirport(std::string_view icao, std::string_view region = "") const;

  // Object 0 is the user's aircraft; nullptr for an unknown id.
  SimObject* find(std::uint32_t id);
  const SimObject* find(std::uint32_t id) const;
  SimObject& user() { return *find(kUserObjectId); }
  std::vector<const SimObject*> objects() const;

  // A null unit means the variable's own. Local variables take any unit.
  Access readNumber(const SimObject& object, const VariableRef& variable, const Unit* unit,
                    double& out) const;
  std::string readString(const SimObject& object, const VariableRef& variable) const;
  Access writeNumber(SimObject& object, const VariableRef& variable, const Unit* unit, double value);
  Access writeString(SimObject& object, const VariableRef& variable, std::string_view value);
  // Variables by name in their storage units, for the host's own use.
  double value(const SimObject& object, std::string_view variable) const;
  void set(SimObject& object, std::string_view variable, double value);

  InitPosition position(const SimObject& object) const;
  void place(SimObject& object, const InitPosition& position);

  SimObject& createAircraft(const AircraftModel& model, const std::string& livery,
                            std::string_view tailNumber, const InitPosition& position, std::uint32_t owner,
                            ObjectKind kind);
  SimObject& createObject(std::string_view title, const InitPosition& position, std::uint32_t owner);
  bool remove(std::uint32_t id);
  // AI aircraft that belong to no client and fly their tracks (looping) from now on.
  void addTraffic(const std::vector<TrafficFlight>& flights);
  // Removes what a client created; returns the removed ids.
  std::vector<std::uint32_t> removeOwnedBy(std::uint32_t client);

  // One frame: the clock, the scenario and the AI objects move on by 1 / frame rate seconds.
  void advanceFrame();
  std::uint64_t frame() const { return frame_; }
  double frameRate() const { return frameRate_; }
  double unixTime() const { return unixTime_; }
  // Moves the clock to that second of the current UTC day.
  void setZuluTime(double secondsOfDay) {
    unixTime_ = std::floor(unixTime_ / 86400.0) * 86400.0 + secondsOfDay;
  }
  void setScenarioPaused(bool paused) { scenarioPaused_ = paused; }
  bool scenarioPaused() const { return scenarioPaused_; }

  double groundElevationFeet(double latitude, double longitude) const;
  double magvarAt(double latitude, double longitude) const;

 private:
  double readSpecial(const SimObject& object, const VariableRef& variable) const;
  double stored(const SimObject& object, const VariableRef& variable) const;
  void store(SimObject& object, const VariableRef& variable, double value);
  const Airport* nearestAirport(double latitude, double longitude, double withinKm) const;
  void applyAircraftModel(SimObject& object, const AircraftModel& model);
  void flyScenario(double dt);
  void flyTraffic();
  void applyKeyframe(SimObject& object, const Keyframe& now);
  void moveAiObjects(double dt);

  Catalogue catalogue_;
  std::vector<std::shared_ptr<const Airport>> airports_;
  Scenario scenario_;
  double frameRate_;
  std::uint64_t frame_ = 0;
  double unixTime_ = 0;
  double scenarioTime_ = 0;
  std::size_t lastKeyframe_ = 0;
  bool scenarioPaused_ = false;
  std::map<std::uint32_t, std::unique_ptr<SimObject>> objects_;
  std::unordered_map<std::uint32_t, double> worldNumbers_;  // time and weather
  std::unordered_map<std::string, double> locals_;          // "L:" variables, by upper-case name
  std::uint32_t nextObjectId_ = 101;
  struct TrafficTrack {
    Scenario track;
    double startTime = 0;  // the world's unix time when it began
  };
  std::map<std::uint32_t, TrafficTrack> traffic_;  // by object id
};

}  // namespace simhost

#endif  // SIMHOST_WORLD_H
