// The library's one connection and the state its answers fill, which every export works on, and the
// sending helpers the export families share.
#ifndef SKYHERD_LIBRARY_H
#define SKYHERD_LIBRARY_H

#include <cstdint>
#include <type_traits>

#include "connection.h"
#include "state.h"

namespace skyherd {

struct Library {
  Connection connection;
  LibraryState state;
};

// The process-wide instance the exports work on, created on first use.
Library& library();

// A flag argument: any non-zero byte counts as set.
inline std::uint32_t flagWord(std::uint8_t flag) {
  return flag != 0 ? 1u : 0u;
}

// Object ids are unsigned in the simulator; a negative one is a caller's mistake, never sent.
inline bool validObject(std::int32_t objectId) {
  return objectId >= 0;
}

// One event to an object: 0 when sent, 1 when not.
inline std::int32_t sendEvent(Library& library, std::int32_t objectId, ClientEvent event,
                              std::uint32_t data) {
  if (!validObject(objectId)) return SKYHERD_SEND_FAILED;
  return library.connection.transmit(static_cast<std::uint32_t>(objectId), event, data) ? SKYHERD_OK
                                                                                        : SKYHERD_SEND_FAILED;
}

// One data block to an object: 0 when sent, 1 when not.
template <typename Block>
std::int32_t writeBlock(Library& library, std::int32_t objectId, DefinitionId definition,
                        const Block& block) {
  static_assert(std::is_trivially_copyable_v<Block>);
  if (!validObject(objectId)) return SKYHERD_SEND_FAILED;
  return library.connection.write(definition, static_cast<std::uint32_t>(objectId), &block, sizeof block)
             ? SKYHERD_OK
             : SKYHERD_SEND_FAILED;
}

}  // namespace skyherd

#endif  // SKYHERD_LIBRARY_H
