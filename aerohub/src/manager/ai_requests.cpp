/*
 * Moves object ids from a mutex-guarded queue into a fixed table of slots, where the slot index
 * identifies the request. Refusal and clearing share the queue's lock, so after a close nothing
 * stays queued; the slots take no lock and rely on a single thread.
 */
#include "manager/ai_requests.h"

#include <utility>

namespace aerohub {

bool AiRequestQueue::push(std::uint32_t objectId) {
  std::lock_guard lock(mutex_);
  if (!open_) return false;
  ids_.push_back(objectId);
  return true;
}

std::vector<std::uint32_t> AiRequestQueue::takeAll() {
  std::lock_guard lock(mutex_);
  return std::exchange(ids_, {});
}

void AiRequestQueue::open() {
  std::lock_guard lock(mutex_);
  open_ = true;
}

void AiRequestQueue::close() {
  std::lock_guard lock(mutex_);
  open_ = false;
  ids_.clear();
}

std::optional<std::uint32_t> AiRequestSlots::claim(std::uint32_t objectId) {
  for (std::uint32_t i = 0; i < kCount; ++i) {
    if (!slots_[i]) {
      slots_[i] = objectId;
      return i;
    }
  }
  return std::nullopt;
}

std::optional<std::uint32_t> AiRequestSlots::release(std::uint32_t index) {
  // The last valid index is 249; 250 and above give nothing, just like a free slot.
  if (index >= kCount) return std::nullopt;
  return std::exchange(slots_[index], std::nullopt);
}

void AiRequestSlots::clear() {
  slots_.fill(std::nullopt);
}

std::vector<std::uint32_t> AiRequestSlots::objectIds() const {
  std::vector<std::uint32_t> ids;
  ids.reserve(kCount);
  for (const auto& slot : slots_) ids.push_back(slot.value_or(0));
  return ids;
}

}  // namespace aerohub
