/*
 * A worker thread runs the trim callback once no Busy has been held for the idle time. Busy
 * objects keep a run count and a deadline under the mutex, and the thread sleeps until that
 * deadline or a wake-up.
 */
#include "heap_trim.h"

#include <utility>

namespace talvox {

IdleHeapTrim::IdleHeapTrim(std::chrono::milliseconds idle, std::function<void()> trim)
    : idle_(idle), trim_(std::move(trim)), thread_([this] { loop(); }) {}

IdleHeapTrim::~IdleHeapTrim() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

IdleHeapTrim::Busy::Busy(IdleHeapTrim& owner) : owner_(owner) {
  std::lock_guard lock(owner_.mutex_);
  ++owner_.running_;
  owner_.due_.reset();
}

IdleHeapTrim::Busy::~Busy() {
  {
    std::lock_guard lock(owner_.mutex_);
    if (--owner_.running_ > 0) return;
    owner_.due_ = std::chrono::steady_clock::now() + owner_.idle_;
  }
  owner_.wake_.notify_one();
}

void IdleHeapTrim::loop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!due_) {
      wake_.wait(lock);
      continue;
    }
    const auto due = *due_;
    // A new run clears or moves due_ without waking this thread, so the deadline is compared again
    // after the timeout.
    if (wake_.wait_until(lock, due) != std::cv_status::timeout || due_ != due) continue;
    due_.reset();
    // Outside the lock: a run that starts meanwhile need not wait for the trim.
    lock.unlock();
    trim_();
    lock.lock();
  }
}

}  // namespace talvox
