// The two facility definitions the bridge registers: the full airport (309 paths) and traffic (246).
#ifndef SIMHOST_TESTS_FACILITY_FIELDS_H
#define SIMHOST_TESTS_FACILITY_FIELDS_H

#include <string>
#include <vector>

namespace simhost::test {

// Appends 18 paths: the opening, 16 fields and the closing. The field order decides the byte
// layout of a leg record, so kLeg in facility_requests_test.cpp must change with it. Call it while
// the parent block is open.
inline void addLeg(std::vector<std::string>& out, const std::string& block) {
  out.push_back("OPEN " + block);
  for (const char* field : {"TYPE", "FIX_ICAO", "FIX_REGION", "FIX_TYPE", "APPROACH_ALT_DESC", "ALTITUDE1",
                            "ALTITUDE2", "SPEED_LIMIT", "FIX_LATITUDE", "FIX_LONGITUDE", "COURSE", "THETA",
                            "IS_IAF", "IS_IF", "IS_FAF", "IS_MAP"}) {
    out.emplace_back(field);
  }
  out.push_back("CLOSE " + block);
}

// Adds 69 paths. The procedure's own legs come first, then the enroute and runway transitions,
// each with its legs nested inside. expectedRecords() walks the data file in this same order.
inline void addProcedure(std::vector<std::string>& out, const std::string& block) {
  out.insert(out.end(),
             {"OPEN " + block, "NAME", "N_ENROUTE_TRANSITIONS", "N_RUNWAY_TRANSITIONS", "N_APPROACH_LEGS"});
  addLeg(out, "APPROACH_LEG");
  out.insert(out.end(), {"OPEN ENROUTE_TRANSITION", "NAME", "N_APPROACH_LEGS"});
  addLeg(out, "APPROACH_LEG");
  out.emplace_back("CLOSE ENROUTE_TRANSITION");
  out.insert(out.end(), {"OPEN RUNWAY_TRANSITION", "RUNWAY_NUMBER", "RUNWAY_DESIGNATOR", "N_APPROACH_LEGS"});
  addLeg(out, "APPROACH_LEG");
  out.emplace_back("CLOSE RUNWAY_TRANSITION");
  out.push_back("CLOSE " + block);
}

// Adds 68 paths, with the transition and its legs ahead of the final and missed legs. The two leg
// blocks sit directly in the approach, not in the transition.
inline void addApproach(std::vector<std::string>& out) {
  out.insert(out.end(), {"OPEN APPROACH", "TYPE", "SUFFIX", "RUNWAY_NUMBER", "RUNWAY_DESIGNATOR",
                         "N_TRANSITIONS", "N_FINAL_APPROACH_LEGS", "N_MISSED_APPROACH_LEGS"});
  out.insert(out.end(), {"OPEN APPROACH_TRANSITION", "NAME", "TYPE", "N_APPROACH_LEGS"});
  addLeg(out, "APPROACH_LEG");
  out.emplace_back("CLOSE APPROACH_TRANSITION");
  addLeg(out, "FINAL_APPROACH_LEG");
  addLeg(out, "MISSED_APPROACH_LEG");
  out.emplace_back("CLOSE APPROACH");
}

// Leaves both AIRPORT and RUNWAY open so that the caller can nest pavement blocks in the runway.
// The caller must close RUNWAY and, at the very end, AIRPORT.
inline void addHeaderAndRunway(std::vector<std::string>& out) {
  out.insert(out.end(), {"OPEN AIRPORT", "LATITUDE", "LONGITUDE", "ALTITUDE", "N_RUNWAYS", "N_STARTS",
                         "N_TAXI_POINTS", "N_TAXI_PATHS", "NAME64", "ICAO", "REGION", "MAGVAR"});
  out.insert(out.end(), {"OPEN RUNWAY", "LATITUDE", "LONGITUDE", "ALTITUDE", "HEADING", "LENGTH", "WIDTH",
                         "PATTERN_ALTITUDE", "SURFACE", "PRIMARY_NUMBER", "PRIMARY_DESIGNATOR",
                         "SECONDARY_NUMBER", "SECONDARY_DESIGNATOR", "PRIMARY_ILS_ICAO"});
}

inline void addTail(std::vector<std::string>& out) {
  out.insert(out.end(), {"OPEN FREQUENCY", "TYPE", "FREQUENCY", "NAME", "CLOSE FREQUENCY"});
}

inline void addStart(std::vector<std::string>& out) {
  out.insert(out.end(),
             {"OPEN START", "LATITUDE", "LONGITUDE", "ALTITUDE", "NUMBER", "DESIGNATOR", "CLOSE START"});
}

// The blocks are streamed in the order they are listed here, which expectedRecords() repeats. The
// total is 26 + 30 + 1 + 15 + 3 + 9 + 5 + 6 + 7 + 68 + 69 + 69 + 1 = 309 paths, a number the tests
// assert.
inline std::vector<std::string> fullAirportDefinition() {
  std::vector<std::string> out;
  addHeaderAndRunway(out);
  // Six blocks of five paths, added while RUNWAY is still open, so each pavement record has a
  // runway as its parent.
  for (const char* pavement : {"PRIMARY_BLASTPAD", "SECONDARY_BLASTPAD", "PRIMARY_THRESHOLD",
                               "SECONDARY_THRESHOLD", "PRIMARY_OVERRUN", "SECONDARY_OVERRUN"}) {
    out.insert(out.end(), {std::string("OPEN ") + pavement, "LENGTH", "WIDTH", "ENABLE",
                           std::string("CLOSE ") + pavement});
  }
  out.emplace_back("CLOSE RUNWAY");
  out.insert(out.end(), {"OPEN TAXI_PARKING", "TYPE", "NAME", "SUFFIX", "NUMBER", "ORIENTATION", "HEADING",
                         "RADIUS", "BIAS_X", "BIAS_Z", "N_AIRLINES", "OPEN AIRLINE", "NAME", "CLOSE AIRLINE",
                         "CLOSE TAXI_PARKING"});
  out.insert(out.end(), {"OPEN TAXI_NAME", "NAME", "CLOSE TAXI_NAME"});
  out.insert(out.end(), {"OPEN TAXI_PATH", "TYPE", "RUNWAY_NUMBER", "RUNWAY_DESIGNATOR", "START", "END",
                         "NAME_INDEX", "WIDTH", "CLOSE TAXI_PATH"});
  addTail(out);
  out.insert(out.end(), {"OPEN TAXI_POINT", "TYPE", "ORIENTATION", "BIAS_X", "BIAS_Z", "CLOSE TAXI_POINT"});
  addStart(out);
  addApproach(out);
  addProcedure(out, "ARRIVAL");
  addProcedure(out, "DEPARTURE");
  out.emplace_back("CLOSE AIRPORT");
  return out;
}

// Closes the runway at once and skips pavements, parking and taxiways: 26 + 1 + 5 + 7 + 68 + 69 +
// 69 + 1 = 246 paths. The airport record still announces the numbers of taxi points and paths.
inline std::vector<std::string> trafficDefinition() {
  std::vector<std::string> out;
  addHeaderAndRunway(out);
  out.emplace_back("CLOSE RUNWAY");
  addTail(out);
  addStart(out);
  addApproach(out);
  addProcedure(out, "ARRIVAL");
  addProcedure(out, "DEPARTURE");
  out.emplace_back("CLOSE AIRPORT");
  return out;
}

}  // namespace simhost::test

#endif  // SIMHOST_TESTS_FACILITY_FIELDS_H
