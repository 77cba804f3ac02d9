// Process-wide state of the library that the export files share.
//
// Two locks, never held together by one thread: phonemizerLock here, and the model lock that lives
// with the synthesis state. Talvox_Shutdown (exports_synthesis.cpp) releases the models under the
// model lock first, then calls shutdownPhonemizer().
#ifndef TALVOX_LIBRARY_STATE_H
#define TALVOX_LIBRARY_STATE_H

#include <memory>
#include <mutex>

#include "phonemizer.h"

namespace talvox {

// Guards `phonemizer` and everything inside it (lexicon, phoneme id map, eSpeak settings).
inline std::mutex phonemizerLock;
// The one phonemizer of the process, which also carries the loaded voice configuration's phoneme
// id map; null until an initialisation succeeds, and after a failed one.
inline std::unique_ptr<Phonemizer> phonemizer;

// Destroys the phonemizer; takes phonemizerLock itself.
inline void shutdownPhonemizer() noexcept {
  std::unique_ptr<Phonemizer> old;
  {
    std::lock_guard lock(phonemizerLock);
    old.swap(phonemizer);
  }
  // A lexicon table is megabytes: free it outside the lock.
}

}  // namespace talvox

#endif  // TALVOX_LIBRARY_STATE_H
