// Limits of our own simulator link that the SDK's header does not define: string field sizes the
// client library enforces, the stand-in's default port, and message size bounds. Usable with either
// SimConnect.h.
#ifndef CORVANE_SIMCONNECT_LIMITS_H
#define CORVANE_SIMCONNECT_LIMITS_H

#include <cstddef>
#include <cstdint>

namespace simconnect {

// Default port of the simulator host on 127.0.0.1.
inline constexpr std::uint16_t kDefaultPort = 50301;

// Field sizes in bytes, terminating NUL included: a longer string fails the call with E_INVALIDARG.
inline constexpr std::size_t kNameSize = 256;       // client, variable, unit, event names
inline constexpr std::size_t kFieldSize = 256;      // facility field paths
inline constexpr std::size_t kIcaoSize = 9;         // facility ICAO
inline constexpr std::size_t kRegionSize = 9;       // facility region
inline constexpr std::size_t kTitleSize = 256;      // container titles and liveries
inline constexpr std::size_t kTailSize = 12;        // tail numbers: at most 11 characters
inline constexpr std::size_t kAirportSize = 5;      // airport ids of parked aircraft: at most 4
inline constexpr std::size_t kMaxDataSize = 65536;  // one SetDataOnSimObject block set
// Largest message the host sends; a longer one is taken as a broken connection.
inline constexpr std::size_t kMaxMessageSize = 1u << 20;

}  // namespace simconnect

#endif  // CORVANE_SIMCONNECT_LIMITS_H
