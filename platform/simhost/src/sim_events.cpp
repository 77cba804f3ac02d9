/*
 * Turns named simulator events into changes of an object's variables and freeze flags, or of the
 * world's pause. canonicalEventName() decides which names count and in what spelling; applyEvent()
 * compares against that spelling, reads the current value where an event is a toggle or a step,
 * and writes directly or through the small setters above it. The setters keep linked variables in
 * step, such as a flap handle and its surfaces. Nothing is kept here between calls: the state
 * lives in the world and the object.
 */
#include "sim_events.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>

#include "text_util.h"

namespace simhost {
namespace {

// Names accepted in a lookup, in upper case because the wanted name is raised to it first. The
// order is free. An event that should do something also needs a branch in applyEvent().
constexpr std::string_view kEvents[] = {
    "FREEZE_LATITUDE_LONGITUDE_SET",
    "FREEZE_LATITUDE_LONGITUDE_TOGGLE",
    "FREEZE_ALTITUDE_SET",
    "FREEZE_ALTITUDE_TOGGLE",
    "FREEZE_ATTITUDE_SET",
    "FREEZE_ATTITUDE_TOGGLE",
    "ENGINE_AUTO_START",
    "ENGINE_AUTO_SHUTDOWN",
    "THROTTLE_CUT",
    "THROTTLE_DECR",
    "THROTTLE_INCR",
    "THROTTLE_FULL",
    "THROTTLE_10",
    "THROTTLE_20",
    "THROTTLE_30",
    "THROTTLE_40",
    "THROTTLE_50",
    "THROTTLE_60",
    "THROTTLE_70",
    "THROTTLE_80",
    "THROTTLE_90",
    "THROTTLE_100",
    "SPOILERS_ON",
    "SPOILERS_OFF",
    "SPOILERS_TOGGLE",
    "SPOILERS_ARM_ON",
    "SPOILERS_ARM_OFF",
    "GEAR_UP",
    "GEAR_DOWN",
    "GEAR_TOGGLE",
    "GEAR_SET",
    "FLAPS_UP",
    "FLAPS_1",
    "FLAPS_2",
    "FLAPS_3",
    "FLAPS_DOWN",
    "FLAPS_INCR",
    "FLAPS_DECR",
    "NAV_LIGHTS_SET",
    "LANDING_LIGHTS_SET",
    "TAXI_LIGHTS_SET",
    "BEACON_LIGHTS_SET",
    "STROBES_SET",
    "TOGGLE_NAV_LIGHTS",
    "LANDING_LIGHTS_TOGGLE",
    "TOGGLE_TAXI_LIGHTS",
    "TOGGLE_BEACON_LIGHTS",
    "STROBES_TOGGLE",
    "BAROMETRIC",
    "KOHLSMAN_SET",
    "KOHLSMAN_INC",
    "KOHLSMAN_DEC",
    "COM_RADIO_SET_HZ",
    "COM_STBY_RADIO_SET_HZ",
    "COM2_RADIO_SET_HZ",
    "COM2_STBY_RADIO_SET_HZ",
    "COM1_RADIO_SWAP",
    "COM_RADIO_SWAP",
    "COM2_RADIO_SWAP",
    "XPNDR_SET",
    "XPNDR_IDENT_ON",
    "XPNDR_IDENT_OFF",
    "EXTERNAL_SYSTEM_SET",
    "EXTERNAL_SYSTEM_TOGGLE",
    "PARKING_BRAKES",
    "PAUSE_ON",
    "PAUSE_OFF",
    "ELEVATOR_SET",
    "RUDDER_SET",
    "AILERON_SET",
    "TOGGLE_JETWAY",
    "TOGGLE_PUSHBACK",
};

// The clamp guarantees the engine loops at least one pass and at most four: a count of 0 gives 1,
// and 6 gives 4.
int engines(const World& world, const SimObject& object) {
  return std::clamp(static_cast<int>(world.value(object, "NUMBER OF ENGINES")), 1, 4);
}

void setEngines(World& world, SimObject& object, std::string_view variable, double value) {
  for (int engine = 1; engine <= engines(world, object); ++engine) {
    world.set(object, std::string(variable) + ":" + std::to_string(engine), value);
  }
}

// The levers of all counted engines move, but only engines with combustion on get new N1 and N2; a
// stopped engine keeps its readings. At 50 percent N1 becomes 22 + 39 = 61 and N2 62 + 19 = 81.
void setThrottle(World& world, SimObject& object, double percent) {
  percent = std::clamp(percent, 0.0, 100.0);
  setEngines(world, object, "GENERAL ENG THROTTLE LEVER POSITION", percent);
  // Running engines follow the lever: idle N1 22 %, full power 100 %.
  for (int engine = 1; engine <= engines(world, object); ++engine) {
    const std::string index = ":" + std::to_string(engine);
    if (world.value(object, "GENERAL ENG COMBUSTION" + index) != 0) {
      world.set(object, "TURB ENG N1" + index, 22 + 0.78 * percent);
      world.set(object, "TURB ENG N2" + index, 62 + 0.38 * percent);
    }
  }
}

void setGear(World& world, SimObject& object, bool down) {
  const double value = down ? 1 : 0;
  world.set(object, "GEAR HANDLE POSITION", value);
  world.set(object, "GEAR LEFT POSITION", value);
  world.set(object, "GEAR RIGHT POSITION", value);
  world.set(object, "GEAR CENTER POSITION", value);
}

// Each index step is 25 percent of trailing edge travel, while the leading edge is fully out at
// anything above 0, so index 2 gives 50 and 100. The clamp lets FLAPS_INCR at 4 and FLAPS_DECR at
// 0 pass without effect.
void setFlaps(World& world, SimObject& object, double index) {
  index = std::clamp(index, 0.0, 4.0);
  world.set(object, "FLAPS HANDLE INDEX", index);
  world.set(object, "FLAPS HANDLE PERCENT", index * 25);
  world.set(object, "TRAILING EDGE FLAPS LEFT PERCENT", index * 25);
  world.set(object, "TRAILING EDGE FLAPS RIGHT PERCENT", index * 25);
  world.set(object, "LEADING EDGE FLAPS LEFT PERCENT", index > 0 ? 100 : 0);
  world.set(object, "LEADING EDGE FLAPS RIGHT PERCENT", index > 0 ? 100 : 0);
}

void setSpoilers(World& world, SimObject& object, bool extended) {
  const double value = extended ? 100 : 0;
  world.set(object, "SPOILERS HANDLE POSITION", value);
  world.set(object, "SPOILERS LEFT POSITION", value);
  world.set(object, "SPOILERS RIGHT POSITION", value);
}

// COM radios tune 118.000 to 136.990 MHz; anything else is ignored as a real radio would.
void tune(World& world, SimObject& object, std::string_view variable, std::uint32_t hertz) {
  // 121500000 passes and is stored as 121.5, since the variables hold megahertz. A refused value
  // leaves the old frequency in place.
  if (hertz < 118'000'000u || hertz > 136'990'000u) return;
  world.set(object, variable, hertz / 1e6);
}

void swap(World& world, SimObject& object, int radio) {
  const std::string active = "COM ACTIVE FREQUENCY:" + std::to_string(radio);
  const std::string standby = "COM STANDBY FREQUENCY:" + std::to_string(radio);
  const double was = world.value(object, active);
  world.set(object, active, world.value(object, standby));
  world.set(object, standby, was);
}

// A squawk is four octal digits, one per nibble.
bool validSquawk(std::uint32_t code) {
  // The loop looks at the low 16 bits alone, so higher bits have to be ruled out first. 0x1200 is
  // valid, but decimal 1200 is 0x04B0 and fails on its B.
  if (code > 0xFFFF) return false;
  for (int shift = 0; shift < 16; shift += 4) {
    if (((code >> shift) & 0xF) > 7) return false;
  }
  return true;
}

}  // namespace

// Names with a dot, names starting with # and the empty name pass through without a lookup and
// with their case kept. Other names must be in the table, whatever their case: "gear_up" gives
// "GEAR_UP", and an unknown name gives nullopt.
std::optional<std::string> canonicalEventName(std::string_view name) {
  if (name.empty() || name.find('.') != std::string_view::npos || name.front() == '#')
    return std::string(name);
  const std::string wanted = upper(name);
  if (std::find(std::begin(kEvents), std::end(kEvents), wanted) != std::end(kEvents)) return wanted;
  return std::nullopt;
}

// Expects the spelling that canonicalEventName() returns, because the comparisons are
// case-sensitive. A name that matches no branch changes nothing. data matters only to events that
// carry a value; toggles and steps ignore it.
void applyEvent(World& world, SimObject& object, std::string_view name, std::uint32_t data) {
  const bool on = data != 0;
  if (name == "FREEZE_LATITUDE_LONGITUDE_SET") {
    object.frozenLatLon = on;
  } else if (name == "FREEZE_LATITUDE_LONGITUDE_TOGGLE") {
    object.frozenLatLon = !object.frozenLatLon;
  } else if (name == "FREEZE_ALTITUDE_SET") {
    object.frozenAltitude = on;
  } else if (name == "FREEZE_ALTITUDE_TOGGLE") {
    object.frozenAltitude = !object.frozenAltitude;
  } else if (name == "FREEZE_ATTITUDE_SET") {
    object.frozenAttitude = on;
  } else if (name == "FREEZE_ATTITUDE_TOGGLE") {
    object.frozenAttitude = !object.frozenAttitude;
  } else if (name == "ENGINE_AUTO_START") {
    setEngines(world, object, "GENERAL ENG COMBUSTION", 1);
    // Combustion is already on at this point, which setThrottle() needs before it gives an engine
    // N1 and N2. Passing lever 1 back in brings the other levers to the same position.
    setThrottle(world, object, world.value(object, "GENERAL ENG THROTTLE LEVER POSITION:1"));
  } else if (name == "ENGINE_AUTO_SHUTDOWN") {
    // The speeds are zeroed directly because setThrottle() leaves engines without combustion
    // alone; the levers stay where they are.
    setEngines(world, object, "GENERAL ENG COMBUSTION", 0);
    setEngines(world, object, "TURB ENG N1", 0);
    setEngines(world, object, "TURB ENG N2", 0);
  } else if (name == "THROTTLE_CUT") {
    setThrottle(world, object, 0);
  } else if (name == "THROTTLE_FULL") {
    setThrottle(world, object, 100);
  } else if (name == "THROTTLE_DECR" || name == "THROTTLE_INCR") {
    const double step = name == "THROTTLE_INCR" ? 5 : -5;
    setThrottle(world, object, world.value(object, "GENERAL ENG THROTTLE LEVER POSITION:1") + step);
  } else if (name.starts_with("THROTTLE_")) {
    // The nine characters of the prefix are cut off, so THROTTLE_40 gives 40. std::stod() throws
    // on a suffix that does not start with a number, which is why CUT, FULL, DECR and INCR are
    // tested above; a new event with such a suffix must go there too.
    setThrottle(world, object, std::stod(std::string(name.substr(9))));
  } else if (name == "SPOILERS_ON") {
    setSpoilers(world, object, true);
  } else if (name == "SPOILERS_OFF") {
    setSpoilers(world, object, false);
  } else if (name == "SPOILERS_TOGGLE") {
    // Any position but 0 counts as extended, so a half-open handle toggles to closed.
    setSpoilers(world, object, world.value(object, "SPOILERS HANDLE POSITION") == 0);
  } else if (name == "SPOILERS_ARM_ON" || name == "SPOILERS_ARM_OFF") {
    world.set(object, "SPOILERS ARMED", name == "SPOILERS_ARM_ON" ? 1 : 0);
  } else if (name == "GEAR_UP") {
    setGear(world, object, false);
  } else if (name == "GEAR_DOWN") {
    setGear(world, object, true);
  } else if (name == "GEAR_TOGGLE") {
    setGear(world, object, world.value(object, "GEAR HANDLE POSITION") == 0);
  } else if (name == "GEAR_SET") {
    setGear(world, object, on);
  } else if (name == "FLAPS_UP") {
    setFlaps(world, object, 0);
  } else if (name == "FLAPS_1" || name == "FLAPS_2" || name == "FLAPS_3") {
    setFlaps(world, object, name.back() - '0');
  } else if (name == "FLAPS_DOWN") {
    setFlaps(world, object, 4);
  } else if (name == "FLAPS_INCR" || name == "FLAPS_DECR") {
    setFlaps(world, object, world.value(object, "FLAPS HANDLE INDEX") + (name == "FLAPS_INCR" ? 1 : -1));
  } else if (name == "NAV_LIGHTS_SET" || name == "TOGGLE_NAV_LIGHTS") {
    // The flag is stored as 1 or 0, so a SET with any nonzero data switches the light on. The
    // toggle writes 1 just when the light reads 0.
    world.set(object, "LIGHT NAV", name == "NAV_LIGHTS_SET" ? on : world.value(object, "LIGHT NAV") == 0);
  } else if (name == "LANDING_LIGHTS_SET" || name == "LANDING_LIGHTS_TOGGLE") {
    world.set(object, "LIGHT LANDING",
              name == "LANDING_LIGHTS_SET" ? on : world.value(object, "LIGHT LANDING") == 0);
  } else if (name == "TAXI_LIGHTS_SET" || name == "TOGGLE_TAXI_LIGHTS") {
    world.set(object, "LIGHT TAXI", name == "TAXI_LIGHTS_SET" ? on : world.value(object, "LIGHT TAXI") == 0);
  } else if (name == "BEACON_LIGHTS_SET" || name == "TOGGLE_BEACON_LIGHTS") {
    world.set(object, "LIGHT BEACON",
              name == "BEACON_LIGHTS_SET" ? on : world.value(object, "LIGHT BEACON") == 0);
  } else if (name == "STROBES_SET" || name == "STROBES_TOGGLE") {
    world.set(object, "LIGHT STROBE", name == "STROBES_SET" ? on : world.value(object, "LIGHT STROBE") == 0);
  } else if (name == "BAROMETRIC") {
    world.set(object, "KOHLSMAN SETTING MB:1", world.value(object, "SEA LEVEL PRESSURE"));
  } else if (name == "KOHLSMAN_SET") {
    const double millibars = data / 16.0;  // the data word is millibars times 16
    // 16212 gives 1013.25; a result outside 900 to 1100 leaves the setting as it was.
    if (millibars >= 900 && millibars <= 1100) world.set(object, "KOHLSMAN SETTING MB:1", millibars);
  } else if (name == "KOHLSMAN_INC" || name == "KOHLSMAN_DEC") {
    world.set(object, "KOHLSMAN SETTING MB:1",
              world.value(object, "KOHLSMAN SETTING MB:1") + (name == "KOHLSMAN_INC" ? 1 : -1));
  } else if (name == "COM_RADIO_SET_HZ") {
    tune(world, object, "COM ACTIVE FREQUENCY:1", data);
  } else if (name == "COM_STBY_RADIO_SET_HZ") {
    tune(world, object, "COM STANDBY FREQUENCY:1", data);
  } else if (name == "COM2_RADIO_SET_HZ") {
    tune(world, object, "COM ACTIVE FREQUENCY:2", data);
  } else if (name == "COM2_STBY_RADIO_SET_HZ") {
    tune(world, object, "COM STANDBY FREQUENCY:2", data);
  } else if (name == "COM1_RADIO_SWAP" || name == "COM_RADIO_SWAP") {
    swap(world, object, 1);
  } else if (name == "COM2_RADIO_SWAP") {
    swap(world, object, 2);
  } else if (name == "XPNDR_SET") {
    if (validSquawk(data)) world.set(object, "TRANSPONDER CODE:1", data);
  } else if (name == "XPNDR_IDENT_ON" || name == "XPNDR_IDENT_OFF") {
    world.set(object, "TRANSPONDER IDENT:1", name == "XPNDR_IDENT_ON" ? 1 : 0);
  } else if (name == "PAUSE_ON" || name == "PAUSE_OFF") {
    // Pausing acts on the world, whichever object the event was sent to.
    world.setScenarioPaused(name == "PAUSE_ON");
  } else if (name == "ELEVATOR_SET" || name == "RUDDER_SET" || name == "AILERON_SET") {
    // The data word is a signed position from -16383 to 16383 over a 30 degree travel.
    const double degrees = static_cast<std::int32_t>(data) / 16383.0 * 30.0;
    // The cast to a signed type makes 0xFFFFC001 read as -16383, hence -30 degrees; as unsigned it
    // would be a huge positive angle.
    if (name == "ELEVATOR_SET") world.set(object, "ELEVATOR DEFLECTION", degrees);
    if (name == "RUDDER_SET") world.set(object, "RUDDER DEFLECTION", degrees);
    if (name == "AILERON_SET") {
      world.set(object, "AILERON LEFT DEFLECTION", degrees);
      world.set(object, "AILERON RIGHT DEFLECTION", -degrees);
    }
  }
}

}  // namespace simhost
