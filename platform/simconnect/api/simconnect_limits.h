// Limits of our own simulator link that the SDK's header does not define: string field sizes the
// client library enforces, the stand-in's default port, the results for a simulator that has gone,
// and message size bounds. Usable with either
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
// What every call on a connection whose simulator has gone returns (HRESULTs, the values the
// simulator's own client library gives), once the messages received before are handed out:
// the simulator went without its quit message (crashed or killed; the stream reset, cut or broken),
inline constexpr std::int32_t kStatusPipeBroken = static_cast<std::int32_t>(0xC000014Bu);
// or it quit (its quit message came) and closed the connection.
inline constexpr std::int32_t kStatusPipeDisconnected = static_cast<std::int32_t>(0xC00000B0u);
// "No message waiting" stays E_FAIL.

// Largest message the host sends; a longer one is taken as a broken connection.
inline constexpr std::size_t kMaxMessageSize = 1u << 20;

}  // namespace simconnect

#endif  // CORVANE_SIMCONNECT_LIMITS_H
