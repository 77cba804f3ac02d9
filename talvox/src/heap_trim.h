// Giving the pages of freed heap memory back to the system.
#ifndef TALVOX_HEAP_TRIM_H
#define TALVOX_HEAP_TRIM_H

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

namespace talvox {

// True where trimHeap gives memory back (glibc): there freed blocks stay in the heap for the next
// run and go back to the system once the runs pause (IdleHeapTrim). Elsewhere the heap gives large
// blocks back by itself, and the runtime's arena is shrunk after each text instead.
bool heapTrimmedWhenIdle() noexcept;

// From now on, blocks as large as a run's buffers stay in the heap when freed, so the next run reuses
// them instead of mapping and faulting in fresh pages. Once, when the runtime is set up, and only
// where heapTrimmedWhenIdle().
void keepFreedBlocksForReuse() noexcept;

// Returns what the C heap holds free to the system, where the heap keeps it otherwise.
void trimHeap() noexcept;

// Trims the heap once the runs have paused for `idle`: back-to-back texts keep their buffers, and
// what a text took is given back soon after the last one. Its thread waits on a condition variable
// and is joined by the destructor.
class IdleHeapTrim {
 public:
  explicit IdleHeapTrim(std::chrono::milliseconds idle, std::function<void()> trim = trimHeap);
  ~IdleHeapTrim();
  IdleHeapTrim(const IdleHeapTrim&) = delete;
  IdleHeapTrim& operator=(const IdleHeapTrim&) = delete;

  // Held for a run: no trim while any is held; the countdown starts when the last is released.
  class Busy {
   public:
    explicit Busy(IdleHeapTrim& owner);
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

   private:
    IdleHeapTrim& owner_;
  };

 private:
  void loop();

  std::chrono::milliseconds idle_;
  std::function<void()> trim_;
  std::mutex mutex_;
  std::condition_variable wake_;
  int running_ = 0;
  std::optional<std::chrono::steady_clock::time_point> due_;
  bool stopping_ = false;
  std::thread thread_;
};

// Lets go of the pages of `bytes`, which must lie in read-only pages of the program's image: the
// system maps them again from the file when they are next read.
void dropImagePages(std::span<const std::uint8_t> bytes) noexcept;

// Trims when it goes out of scope, after everything declared after it has been released.
struct TrimHeapOnExit {
  TrimHeapOnExit() = default;
  ~TrimHeapOnExit() { trimHeap(); }
  TrimHeapOnExit(const TrimHeapOnExit&) = delete;
  TrimHeapOnExit& operator=(const TrimHeapOnExit&) = delete;
};

}  // namespace talvox

#endif  // TALVOX_HEAP_TRIM_H
