// What the dispatcher stores from the simulator's answers and the getters hand out. One instance
// lives as long as the library; closing or reopening the connection leaves it as it is.
#ifndef SKYHERD_STATE_H
#define SKYHERD_STATE_H

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "catalogue.h"
#include "skyherd.h"

namespace skyherd {

struct LiveryEntry {
  std::string title;
  std::string livery;
};

struct LibraryState {
  // Slot k holds the object assigned for creation request k + 1; 0 when empty.
  std::array<std::uint32_t, kLastCreationRequest> registeredObjects{};

  OwnAircraftData ownAircraft{};
  AircraftIdentity identity{};
  GSXGateData gate{};
  std::unordered_map<std::uint32_t, TrafficData> traffic;
  std::unordered_map<std::uint32_t, double> groundClearance;  // feet
  std::unordered_map<std::uint32_t, double> planeAltitude;    // feet

  float gsxRemoteControl = 0.0f;
  float gsxPushbackStatus = 0.0f;
  float gsxStarted = 0.0f;
  std::int32_t gsxMenuState = 0;
  // True at load, so the client reads the menu state once before any event arrived.
  bool gsxMenuStateChanged = true;
  bool gsxToolbarRequested = false;

  std::vector<LiveryEntry> liveryEntries;  // arrival order, duplicates kept, case as received
  std::set<std::string> liveryNames;       // lower-cased, byte-wise order
  bool enumerationComplete = false;
};

}  // namespace skyherd

#endif  // SKYHERD_STATE_H
