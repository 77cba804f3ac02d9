/*
 * Derives a fallback region from an ICAO, counting characters rather than bytes.
 */
#include "sim_types/facility_data.h"

#include "utils/byte_reader.h"

namespace aerohub {

std::string fallbackRegion(std::string_view icao) {
  if (utf8Length(icao) == 4) return std::string(utf8Prefix(icao, 2));
  return "ZZ";
}

}  // namespace aerohub
