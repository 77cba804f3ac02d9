/*
 * Keeps the numbered list of received calls under one mutex and lets other threads wait on it.
 * Appending or notify() raises a generation counter and wakes the waiters, which then look again
 * at the records or at a condition of their own.
 */
#include "call_log.h"

#include <cstdio>

namespace simhost {

// The first argument of that name wins; a missing one gives "", just like one that is present but
// empty.
std::string CallRecord::arg(std::string_view name) const {
  for (const auto& [key, value] : args) {
    if (key == name) return value;
  }
  return {};
}

std::string CallRecord::toString() const {
  std::string line = "#" + std::to_string(sequence) + " client " + std::to_string(client) + " (" +
                     clientName + ") " + function + " send=" + std::to_string(sendId);
  for (const auto& [key, value] : args) line += " " + key + "=" + value;
  line += exception == 0 ? " -> ok" : " -> exception " + std::to_string(exception);
  return line;
}

void CallLog::append(CallRecord record, bool echo) {
  {
    std::lock_guard lock(mutex_);
    // Numbered before printing, so the echoed line shows the final number; printing under the lock
    // keeps the output in sequence order.
    record.sequence = ++sequence_;
    if (echo) std::printf("%s\n", record.toString().c_str());
    records_.push_back(std::move(record));
    ++generation_;
  }
  changed_.notify_all();
}

std::vector<CallRecord> CallLog::all() const {
  std::lock_guard lock(mutex_);
  return records_;
}

void CallLog::clear() {
  std::lock_guard lock(mutex_);
  // The sequence number is not reset, so numbering goes on after a clear.
  records_.clear();
}

// Records already stored count too, and the oldest match is returned as a copy. The match function
// runs with the mutex held, so it must not call back into the log.
std::optional<CallRecord> CallLog::waitFor(const std::function<bool(const CallRecord&)>& match,
                                           std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  std::optional<CallRecord> found;
  changed_.wait_for(lock, timeout, [&] {
    for (const auto& record : records_) {
      if (match(record)) {
        found = record;
        return true;
      }
    }
    return false;
  });
  return found;
}

bool CallLog::waitForCount(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return records_.size() >= count; });
}

void CallLog::notify() const {
  {
    std::lock_guard lock(mutex_);
    ++generation_;
  }
  changed_.notify_all();
}

bool CallLog::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(mutex_);
  for (;;) {
    // The generation is noted before the check, so a change made while the condition runs unlocked
    // ends the wait below at once.
    const std::uint64_t seen = generation_;
    // Unlocked, so that the condition may itself read the log.
    lock.unlock();
    if (condition()) return true;
    lock.lock();
    if (!changed_.wait_until(lock, deadline, [&] { return generation_ != seen; })) return false;
  }
}

}  // namespace simhost
