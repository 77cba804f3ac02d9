/*
 * Picks a pavement member by slot number and returns a reference into the runway itself; numbers
 * outside 0 to 4 give secondary_overrun.
 */
#include "sim_types/runway_data.h"

namespace aerohub {

PavementData& RunwayData::pavementSlot(int slot) {
  switch (slot) {
    case 0:
      return primary_blastpad;
    case 1:
      return secondary_blastpad;
    case 2:
      return primary_threshold;
    case 3:
      return secondary_threshold;
    case 4:
      return primary_overrun;
    default:
      return secondary_overrun;
  }
}

}  // namespace aerohub
