#pragma once

// AI-aircraft requests: the queue the WebSocket layer fills and the collector empties, and the slots
// the collector alone uses to tie each outstanding request to its object id.
//
//   WebSocket task                        collector thread
//   if (!queue.push(id)) drop it;         queue.open();                      // connected
//                                         for (id : queue.takeAll())         // each pass
//                                           if (auto i = slots.claim(id)) request 500 + *i ...
//                                         slots.release(k);                  // the answer to 500 + k
//                                         queue.close(); slots.clear();      // simulator gone

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace aerohub {

class AiRequestQueue {
 public:
  // False (nothing queued) while no collector takes requests.
  bool push(std::uint32_t objectId);
  // Every id queued since the last call, in order: each group is taken whole.
  std::vector<std::uint32_t> takeAll();

  // The collector has a simulator connection and takes requests; closing drops what waits.
  void open();
  void close();

 private:
  mutable std::mutex mutex_;
  bool open_ = false;
  std::vector<std::uint32_t> ids_;
};

// Owned by the collector thread; never shared.
class AiRequestSlots {
 public:
  static constexpr std::size_t kCount = 250;

  // The lowest free slot, now holding `objectId`; nothing when every slot is taken.
  std::optional<std::uint32_t> claim(std::uint32_t objectId);
  // Frees slot `index` and gives its object id; nothing when it holds no request.
  std::optional<std::uint32_t> release(std::uint32_t index);
  void clear();

  // Each slot's object id, 0 for a free one.
  [[nodiscard]] std::vector<std::uint32_t> objectIds() const;

 private:
  // 0 is an id like any other (the user's aircraft), so a free slot is marked apart from its id.
  std::array<std::optional<std::uint32_t>, kCount> slots_{};
};

}  // namespace aerohub
