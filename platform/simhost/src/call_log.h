// The log of every request the host received, shared between the host thread (which appends) and
// test or control threads (which read and wait).
#ifndef SIMHOST_CALL_LOG_H
#define SIMHOST_CALL_LOG_H

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "simhost/sim_host.h"

namespace simhost {

class CallLog {
 public:
  // Numbers the record, stores it and wakes the waiters.
  void append(CallRecord record, bool echo);
  std::vector<CallRecord> all() const;
  void clear();
  std::optional<CallRecord> waitFor(const std::function<bool(const CallRecord&)>& match,
                                    std::chrono::milliseconds timeout) const;
  bool waitForCount(std::size_t count, std::chrono::milliseconds timeout) const;
  // Wakes waiters after a change they may be waiting on elsewhere (clients joining).
  void notify() const;
  // Waits until `condition` holds, checking it whenever the log is notified.
  bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<CallRecord> records_;
  std::uint64_t sequence_ = 0;
  mutable std::uint64_t generation_ = 0;  // counts changes, so a wait never misses one
};

}  // namespace simhost

#endif  // SIMHOST_CALL_LOG_H
