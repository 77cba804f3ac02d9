// The installed simulation objects: aircraft with their figures and liveries, and other objects.
#ifndef SIMHOST_CATALOGUE_H
#define SIMHOST_CATALOGUE_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace simhost {

struct AircraftModel {
  std::string title;
  std::string category = "airplane";  // "airplane" or "helicopter"
  std::string atcType;
  std::string atcModel;
  bool heavy = false;
  int engines = 2;
  double wingSpanFeet = 0;
  double staticCgToGroundFeet = 0;
  double staticPitchDegrees = 0;
  double cruiseAltitudeFeet = 0;
  double cruiseSpeedKnots = 0;
  double climbSpeedKnots = 0;
  double vs0Knots = 0;
  double vs1Knots = 0;
  double takeoffSpeedKnots = 0;
  double descentRateFpm = 0;
  std::vector<std::string> liveries;  // the first is the default
};

struct ObjectModel {
  std::string title;
  std::string category;  // "boat", "ground" or "static"
};

class Catalogue {
 public:
  // Throws std::runtime_error when the file cannot be read or is malformed.
  static Catalogue load(const std::filesystem::path& file);

  // Titles and liveries match without regard to case.
  [[nodiscard]] const AircraftModel* findAircraft(std::string_view title) const;
  [[nodiscard]] const ObjectModel* findObject(std::string_view title) const;
  // The livery of that aircraft as installed, or nullptr; "" gives the default livery.
  [[nodiscard]] const std::string* findLivery(const AircraftModel& aircraft, std::string_view livery) const;
  // (title, livery) pairs of the objects of a simulation object type, in file order.
  [[nodiscard]] std::vector<std::pair<std::string, std::string>> liveries(std::uint32_t objectType) const;

  std::vector<AircraftModel> aircraft;
  std::vector<ObjectModel> objects;
};

}  // namespace simhost

#endif  // SIMHOST_CATALOGUE_H
