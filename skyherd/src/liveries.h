// Livery enumeration: the list the dispatcher fills from the simulator's answers, the questions
// asked of it, and the list file.
#ifndef SKYHERD_LIVERIES_H
#define SKYHERD_LIVERIES_H

#include <cstdint>

#include "library.h"

namespace skyherd {

// Empties the list and asks for aircraft and their liveries; 0 when sent, -1 when not.
std::int32_t enumerateLiveries(Library& library, std::int32_t requestId);
std::int32_t isLiveryPresent(const LibraryState& state, const char* liveryName);
std::int32_t installedLiveryCount(const LibraryState& state);
// "title|livery" and CR LF per entry; the number of entries, or -1 when the file cannot be opened.
std::int32_t dumpLiveries(const LibraryState& state, const char* path);

}  // namespace skyherd

#endif  // SKYHERD_LIVERIES_H
