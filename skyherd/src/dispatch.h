// The dispatcher: takes one message from the connection and stores what it carries in the state.
#ifndef SKYHERD_DISPATCH_H
#define SKYHERD_DISPATCH_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "library.h"

namespace skyherd {

struct StoreOutcome {
  std::int32_t result = 0;                      // what getNextDispatch returns for this message
  std::optional<std::uint32_t> assignedObject;  // a new object to take out of AI control
};

// Decodes one message and stores it. Reads nothing outside `message`, nor past the message's own
// size field; a message too short for what it claims is ignored in the part that is missing.
StoreOutcome storeMessage(LibraryState& state, std::span<const std::byte> message);

// getNextDispatch: -1 when no message was taken, otherwise the message's result. A newly assigned
// object is released from AI control and frozen in position and attitude.
std::int32_t dispatchNext(Library& library);

// The letters A to Z become a to z; every other byte stays.
std::string lowerAscii(std::string_view text);

}  // namespace skyherd

#endif  // SKYHERD_DISPATCH_H
