/*
 * Generates a complete airport by filling schema-shaped items through a small builder that
 * addresses fields and child blocks by name. Work goes from the inside out: a child builder is
 * taken from its parent, filled, and moved back into the parent, until the whole tree hangs under
 * the airport builder. Runways, frequencies, the taxi grid and the procedures are laid in turn,
 * and taxi paths refer to points, parking spots and names by their position in the lists. The
 * counts and the airport's identity are derived last, from the finished tree.
 */
#include "airport_generator.h"

#include <cmath>
#include <stdexcept>

#include "facility_schema.h"

namespace simhost {
namespace {

// Builds items by field name, so the generator reads like the airport it makes.
class Builder {
 public:
  explicit Builder(int block) : block_(block), item_(makeItem(block)) {}
  Builder& set(std::string_view field, double value) {
    // Names go through index(), so a field that the block lacks throws std::logic_error here
    // instead of leaving a silently incomplete airport.
    item_.values.at(index(field)).number = value;
    return *this;
  }
  Builder& text(std::string_view field, std::string value) {
    item_.values.at(index(field)).text = std::move(value);
    return *this;
  }
  // A child builder for a block under this one; add() appends its item.
  Builder child(std::string_view name) const { return Builder(childBlock(name)); }
  // The child comes in by value and its item moves into the slot's list, so the child must be
  // complete by then: later changes to the caller's builder do not reach the parent. The order of
  // add() calls is the order in the list, which the taxi paths rely on for their indices.
  Builder& add(std::string_view name, Builder child) {
    item_.children.at(slot(name)).push_back(std::move(child.item_));
    return *this;
  }
  // Replaces the single item of a pavement slot.
  Builder& put(std::string_view name, Builder child) {
    // makeItem() has already put a default item in a single slot, so add() would leave two there;
    // assigning a one-element list keeps it at one.
    item_.children.at(slot(name)) = {std::move(child.item_)};
    return *this;
  }
  // Moves the tree out and leaves the builder hollow, hence the && qualifier: a caller has to
  // write std::move(builder).take() and so show that the builder is finished with.
  FacilityItem take() && { return std::move(item_); }

 private:
  std::size_t index(std::string_view field) const {
    auto found = findField(block_, field);
    if (!found) throw std::logic_error("no field " + std::string(field));
    return static_cast<std::size_t>(*found);
  }
  // The slot number serves twice: as the position in the item's children and as the position in
  // the schema's child list, which childBlock() reads. The two must stay parallel.
  std::size_t slot(std::string_view name) const {
    auto found = findChildSlot(block_, name);
    if (!found) throw std::logic_error("no block " + std::string(name));
    return static_cast<std::size_t>(*found);
  }
  int childBlock(std::string_view name) const { return blockInfo(block_).children.at(slot(name)); }

  int block_;
  FacilityItem item_;
};

// Letters count as in spreadsheet columns, with no zero digit: 0 gives A, 25 gives Z, 26 gives AA,
// 27 gives AB and 702 gives AAA. The decrement in the loop condition makes this so: for 26 the
// first pass writes A and leaves 1, which the condition lowers to 0 for a second A.
std::string taxiwayName(std::size_t n) {
  std::string name;
  do {
    name.insert(name.begin(), static_cast<char>('A' + n % 26));
    n /= 26;
  } while (n-- > 0);
  return name;
}

// Makes a leg of the named leg block under the parent but does not attach it; the caller passes
// the result to add(). The block name varies because approaches keep final and missed legs in
// slots of their own. FIX_TYPE holds the character code as a number, so 'W' is stored as 87. An
// altitude of 0 would also clear APPROACH_ALT_DESC, though the calls below all pass a positive
// one.
Builder leg(const Builder& parent, std::string_view block, int type, const std::string& fix, double lat,
            double lon, double altitudeMetres, bool iaf, bool faf) {
  return parent.child(block)
      .set("TYPE", type)
      .text("FIX_ICAO", fix)
      .text("FIX_REGION", "ZZ")
      .set("FIX_TYPE", 'W')
      .set("FIX_LATITUDE", lat)
      .set("FIX_LONGITUDE", lon)
      .set("APPROACH_ALT_DESC", altitudeMetres > 0 ? 2 : 0)
      .set("ALTITUDE1", altitudeMetres)
      .set("COURSE", 90)
      .set("IS_IAF", iaf ? 1 : 0)
      .set("IS_FAF", faf ? 1 : 0);
}

}  // namespace

Airport generateAirport(const std::string& icao, std::size_t taxiPaths) {
  // Both arguments are checked before anything is built, so a refused call costs nothing.
  if (icao.empty() || icao.size() > 7) throw std::invalid_argument("an ICAO of 1 to 7 characters");
  if (taxiPaths == 0) throw std::invalid_argument("at least one taxi path");
  const double latitude = 10.0;
  const double longitude = 20.0;
  const double elevation = 120.0;
  const double spacing = 60.0;  // metres between grid points

  Builder airport(airportBlock());
  airport.set("LATITUDE", latitude)
      .set("LONGITUDE", longitude)
      .set("ALTITUDE", elevation)
      .set("MAGVAR", 2.5)
      // One name, as the file form has: the short field is the same text (it fits).
      .text("NAME", "Synthetic airport " + icao)
      .text("NAME64", "Synthetic airport " + icao)
      .text("ICAO", icao)
      .text("REGION", "ZZ");

  // Two crossing runways with all six pavements and a start at each end.
  for (int r = 0; r < 2; ++r) {
    // The runway number is the heading in tens of degrees: 9 gives heading 90 and 18 gives 180.
    // The opposite end is 18 higher, so the pairs are 9/27 and 18/36, the same four numbers the
    // approaches use below.
    const int number = r == 0 ? 9 : 18;
    Builder runway = airport.child("RUNWAY");
    runway.set("LATITUDE", latitude)
        .set("LONGITUDE", longitude)
        .set("ALTITUDE", elevation)
        .set("HEADING", number * 10)
        .set("LENGTH", 3000)
        .set("WIDTH", 45)
        .set("PATTERN_ALTITUDE", 450)
        .set("SURFACE", 4)
        .set("PRIMARY_NUMBER", number)
        .set("SECONDARY_NUMBER", number + 18)
        .text("PRIMARY_ILS_ICAO", "I" + std::to_string(number));
    for (std::string_view pavement : {"PRIMARY_THRESHOLD", "SECONDARY_THRESHOLD", "PRIMARY_BLASTPAD",
                                      "SECONDARY_BLASTPAD", "PRIMARY_OVERRUN", "SECONDARY_OVERRUN"}) {
      // Uses put() because each pavement slot already holds its default item from makeItem().
      runway.put(pavement, runway.child(pavement).set("LENGTH", 60).set("WIDTH", 45).set("ENABLE", 1));
    }
    airport.add("RUNWAY", std::move(runway));
    for (int end = 0; end < 2; ++end) {
      airport.add("START", airport.child("START")
                               .set("LATITUDE", latitude + (end == 0 ? -0.01 : 0.01))
                               .set("LONGITUDE", longitude)
                               .set("ALTITUDE", elevation)
                               .set("NUMBER", end == 0 ? number : number + 18)
                               .set("TYPE", 1));
    }
  }
  const std::pair<int, int> frequencies[] = {
      {1, 127250000}, {5, 121900000}, {6, 118300000}, {7, 121650000}, {8, 119100000}};
  for (const auto& [type, hertz] : frequencies) {
    airport.add("FREQUENCY",
                airport.child("FREQUENCY").set("TYPE", type).set("FREQUENCY", hertz).text("NAME", icao));
  }

  // The taxi grid: paths join neighbouring points, every tenth path leads to a parking spot instead.
  const auto side = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(taxiPaths) / 2.0))) + 1;
  // The side computed above gives a full grid enough joins: a grid of side s has 2 * s * (s - 1)
  // of them. For 100 paths, sqrt(50) is rounded up to 8 and 1 is added, so the side is 9 with 81
  // points and 144 joins. The result is at least 2 even for a single path.
  std::size_t points = 0;
  // Both loops also stop at taxiPaths + 1 points, as many as a plain chain of that many paths
  // would need. Small airports may therefore end in a partial row: 3 paths give side 3 but 4
  // points, three in the first row and one in the second. Points are numbered row by row, which
  // the path loop reverses with a division and a remainder.
  for (std::size_t row = 0; row < side && points < taxiPaths + 1; ++row) {
    for (std::size_t column = 0; column < side && points < taxiPaths + 1; ++column, ++points) {
      airport.add("TAXI_POINT", airport.child("TAXI_POINT")
                                    .set("TYPE", (row + column) % 17 == 0 ? 2 : 1)
                                    .set("BIAS_X", static_cast<double>(column) * spacing)
                                    .set("BIAS_Z", static_cast<double>(row) * spacing));
    }
  }
  // NAME_INDEX is a row or a column and so stays below side; making at least side names keeps each
  // index valid. Name n is added at position n, so the index leads straight to taxiwayName(n).
  for (std::size_t n = 0; n < (side > 26 ? side : 26); ++n) {
    airport.add("TAXI_NAME", airport.child("TAXI_NAME").text("NAME", taxiwayName(n)));
  }
  std::size_t made = 0;
  std::size_t parkings = 0;
  for (std::size_t point = 0; point < points && made < taxiPaths; ++point) {
    const std::size_t row = point / side;
    const std::size_t column = point % side;
    // Looking only to the next column and the next row makes each join once. In the last column
    // the value points serves as "no neighbour", because point + 1 would be the first point of the
    // next row: with side 9, point 8 must not join point 9. In the last row point + side runs past
    // the end by itself.
    const std::size_t neighbours[] = {column + 1 < side ? point + 1 : points, point + side};
    for (std::size_t next : neighbours) {
      if (made >= taxiPaths) break;
      // Paths number 10, 20, 30 and so on lead to a new parking spot and use up the turn of the
      // neighbour at hand, so that join is left out. The test comes before the missing-neighbour
      // check, so a turn without a neighbour can serve too. With 25 paths this gives 2 spots.
      if (made % 10 == 9) {
        Builder parking = airport.child("TAXI_PARKING");
        parking.set("TYPE", 9)
            .set("NAME", 10)
            .set("NUMBER", static_cast<double>(parkings + 1))
            .set("HEADING", 180)
            .set("RADIUS", 20)
            .set("BIAS_X", static_cast<double>(column) * spacing + 25)
            .set("BIAS_Z", static_cast<double>(row) * spacing + 25);
        parking.add("AIRLINE", parking.child("AIRLINE").text("NAME", "SYN"));
        airport.add("TAXI_PARKING", std::move(parking));
        // For this path END is a position among the parking spots, not the taxi points, so it
        // takes parkings before the increment below. The spot's NUMBER is one higher, as it counts
        // from 1.
        airport.add("TAXI_PATH", airport.child("TAXI_PATH")
                                     .set("TYPE", 3)
                                     .set("WIDTH", 20)
                                     .set("START", static_cast<double>(point))
                                     .set("END", static_cast<double>(parkings))
                                     .set("NAME_INDEX", static_cast<double>(row % side)));
        ++parkings;
        ++made;
        continue;
      }
      if (next >= points) continue;
      // Paths along a row take the row's name and the others the column's. With side 9, the path
      // from 13 to 14 has index 1 (B) and the one from 13 to 22 has index 4 (E). As side is at
      // least 2, point + side can never be mistaken for point + 1.
      airport.add("TAXI_PATH", airport.child("TAXI_PATH")
                                   .set("TYPE", 1)
                                   .set("WIDTH", 23)
                                   .set("START", static_cast<double>(point))
                                   .set("END", static_cast<double>(next))
                                   .set("NAME_INDEX", static_cast<double>(next == point + 1 ? row : column)));
      ++made;
    }
  }
  // Rows ran out before the paths did (tiny airports): join the last point to itself.
  while (made < taxiPaths) {
    airport.add("TAXI_PATH",
                airport.child("TAXI_PATH").set("TYPE", 4).set("WIDTH", 10).set("START", 0).set("END", 0));
    ++made;
  }

  // Procedures: one approach per runway end, with transitions, final and missed legs; SIDs and STARs
  // with runway and enroute transitions.
  for (int number : {9, 27, 18, 36}) {
    Builder approach = airport.child("APPROACH");
    approach.set("TYPE", 4)
        .set("SUFFIX", '0')
        .set("RUNWAY_NUMBER", number)
        .text("FAF_ICAO", "FF" + std::to_string(number));
    for (int t = 0; t < 2; ++t) {
      Builder transition = approach.child("APPROACH_TRANSITION");
      transition.set("TYPE", 1).text("NAME", "TR" + std::to_string(number) + std::to_string(t));
      for (int l = 0; l < 3; ++l) {
        // The fix names join runway number, transition and leg, such as T900 for the first leg of
        // runway 9's first transition. The first leg is the one marked as IAF.
        transition.add("APPROACH_LEG",
                       leg(transition, "APPROACH_LEG", l == 0 ? 15 : 18,
                           "T" + std::to_string(number) + std::to_string(t) + std::to_string(l),
                           latitude + 0.1 * l, longitude, 900, l == 0, false));
      }
      approach.add("APPROACH_TRANSITION", std::move(transition));
    }
    for (int l = 0; l < 4; ++l) {
      // The four final legs step down from 600 to 300 metres in steps of 100, and the second
      // carries the FAF mark.
      approach.add("FINAL_APPROACH_LEG", leg(approach, "FINAL_APPROACH_LEG", l == 0 ? 15 : 18,
                                             "F" + std::to_string(number) + std::to_string(l),
                                             latitude + 0.05 * l, longitude, 600 - 100 * l, false, l == 1));
    }
    for (int l = 0; l < 3; ++l) {
      approach.add("MISSED_APPROACH_LEG", leg(approach, "MISSED_APPROACH_LEG", l == 0 ? 19 : 18,
                                              l == 0 ? "" : "M" + std::to_string(number) + std::to_string(l),
                                              latitude, longitude + 0.05 * l, 1000, false, false));
    }
    airport.add("APPROACH", std::move(approach));
  }
  for (std::string_view kind : {"DEPARTURE", "ARRIVAL"}) {
    for (int p = 0; p < 3; ++p) {
      Builder procedure = airport.child(kind);
      const std::string name = std::string(kind == "DEPARTURE" ? "DEP" : "ARR") + std::to_string(p + 1) + "A";
      procedure.text("NAME", name);
      for (int l = 0; l < 2; ++l) {
        // Fix names use the first three letters of the procedure name, so the three departures
        // share DEPC0 and DEPC1 and the three arrivals share ARRC0 and ARRC1, at the same
        // positions.
        procedure.add("APPROACH_LEG",
                      leg(procedure, "APPROACH_LEG", 18, name.substr(0, 3) + "C" + std::to_string(l),
                          latitude + 0.2, longitude + 0.1 * l, 1500, false, false));
      }
      for (int number : {9, 27}) {
        Builder transition = procedure.child("RUNWAY_TRANSITION");
        transition.set("RUNWAY_NUMBER", number);
        transition.add("APPROACH_LEG",
                       leg(transition, "APPROACH_LEG", 19, "", latitude, longitude, 300, false, false));
        transition.add("APPROACH_LEG", leg(transition, "APPROACH_LEG", 7, "RW" + std::to_string(number),
                                           latitude, longitude + 0.02, 600, false, false));
        procedure.add("RUNWAY_TRANSITION", std::move(transition));
      }
      Builder enroute = procedure.child("ENROUTE_TRANSITION");
      enroute.text("NAME", "EN" + std::to_string(p));
      enroute.add("APPROACH_LEG", leg(enroute, "APPROACH_LEG", 18, "ENR" + std::to_string(p), latitude + 0.5,
                                      longitude + 0.5, 3000, false, false));
      procedure.add("ENROUTE_TRANSITION", std::move(enroute));
      airport.add(kind, std::move(procedure));
    }
  }

  Airport result;
  result.root = std::move(airport).take();
  // Counts can be filled only once the tree is complete, since an item added later would not be
  // counted. refreshIdentity() then needs the root in place, because the other members of the
  // result are still at their defaults here.
  fillCounts(result.root, airportBlock());
  refreshIdentity(result);
  return result;
}

}  // namespace simhost
