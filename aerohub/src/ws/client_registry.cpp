/*
 * Implements the lock that guards the client map, and the sending done under it. Tasks and plain
 * threads wait in one queue in order of arrival; unlock() hands the lock to the first of them. A
 * Locked view carries the lock, so releasing the view lets the next waiter in.
 */
#include "ws/client_registry.h"

#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <condition_variable>

namespace aerohub {

AsyncMutex::Lock& AsyncMutex::Lock::operator=(Lock&& other) noexcept {
  // Without this test a self-move would release the lock and lose it.
  if (this != &other) {
    release();
    mutex_ = std::exchange(other.mutex_, nullptr);
  }
  return *this;
}

void AsyncMutex::Lock::release() {
  if (mutex_ != nullptr) std::exchange(mutex_, nullptr)->unlock();
}

boost::asio::awaitable<AsyncMutex::Lock> AsyncMutex::lockAsync() {
  co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&, void()>(
      [this](auto handler) {
        std::unique_lock guard(state_);
        if (!locked_) {
          locked_ = true;
          guard.unlock();
          // Resume through the handler's executor, never inline inside the initiation.
          boost::asio::post(std::move(handler));
          return;
        }
        // std::function needs a copyable callable and the handler can only be moved, so it is
        // wrapped in a shared pointer.
        auto shared = std::make_shared<decltype(handler)>(std::move(handler));
        waiters_.emplace_back([shared] { boost::asio::post(std::move(*shared)); });
      },
      boost::asio::use_awaitable);
  co_return Lock(this);
}

AsyncMutex::Lock AsyncMutex::lockBlocking() {
  std::unique_lock guard(state_);
  if (!locked_) {
    locked_ = true;
    return Lock(this);
  }
  // Shared with the waker, which may still be inside notify_one() when this thread has already
  // returned.
  auto granted = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
  auto flag = std::make_shared<bool>(false);
  waiters_.emplace_back([granted, flag] {
    std::lock_guard g(granted->first);
    *flag = true;
    granted->second.notify_one();
  });
  guard.unlock();
  std::unique_lock wait(granted->first);
  // The flag covers a grant that arrives before the wait begins, as well as spurious wake-ups.
  granted->second.wait(wait, [&] { return *flag; });
  return Lock(this);
}

void AsyncMutex::unlock() {
  std::function<void()> next;
  {
    std::lock_guard guard(state_);
    if (waiters_.empty()) {
      locked_ = false;
      return;
    }
    // Ownership passes straight to the first waiter; the mutex never looks free in between.
    next = std::move(waiters_.front());
    waiters_.pop_front();
  }
  // Called after state_ is released, so the waiter's code never runs under it.
  next();
}

bool ClientRegistry::Locked::sendTo(const std::string& id, std::string text) {
  auto it = entries_->find(id);
  if (it == entries_->end() || !it->second.sender) return false;
  it->second.sender->send(std::move(text));
  return true;
}

void ClientRegistry::Locked::sendToAll(const std::string& text) {
  for (auto& [id, entry] : *entries_) {
    if (entry.sender) entry.sender->send(text);
  }
}

boost::asio::awaitable<ClientRegistry::Locked> ClientRegistry::lockAsync() {
  auto lock = co_await mutex_.lockAsync();
  co_return Locked(std::move(lock), entries_);
}

ClientRegistry::Locked ClientRegistry::lockBlocking() {
  return Locked(mutex_.lockBlocking(), entries_);
}

void BroadcastText(const std::string& text, ClientRegistry& registry) {
  // The temporary view lives to the end of the statement, so the lock covers the whole loop.
  registry.lockBlocking().sendToAll(text);
}

}  // namespace aerohub
