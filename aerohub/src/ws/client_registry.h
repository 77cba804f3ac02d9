#pragma once

#include <utility>  // before asio: its awaitable.hpp relies on it

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace aerohub {

// A mutex whose waiters are suspended tasks, not blocked threads: a runtime worker waiting for it
// goes on running other connections. Plain threads may still take it, blocking only themselves.
class AsyncMutex {
 public:
  class Lock {
   public:
    Lock() = default;
    explicit Lock(AsyncMutex* m) : mutex_(m) {}
    Lock(Lock&& other) noexcept : mutex_(std::exchange(other.mutex_, nullptr)) {}
    Lock& operator=(Lock&& other) noexcept;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    ~Lock() { release(); }
    void release();

   private:
    AsyncMutex* mutex_ = nullptr;
  };

  boost::asio::awaitable<Lock> lockAsync();
  Lock lockBlocking();

 private:
  void unlock();

  std::mutex state_;
  bool locked_ = false;
  // Each waiter is resumed on its own executor when the lock passes to it.
  std::deque<std::function<void()>> waiters_;
};

// Where a connection's outgoing texts go; queuing never blocks and never fails. After the
// connection has ended the text is dropped.
class ClientSender {
 public:
  virtual ~ClientSender() = default;
  virtual void send(std::string text) = 0;
};

struct ClientEntry {
  std::string id;
  std::shared_ptr<ClientSender> sender;
};

// The connected clients, guarded by an asynchronous mutex. The map may only be touched through a
// Locked view, which holds the lock for as long as it lives.
class ClientRegistry {
 public:
  class Locked {
   public:
    Locked(AsyncMutex::Lock lock, std::map<std::string, ClientEntry>& entries)
        : lock_(std::move(lock)), entries_(&entries) {}
    std::map<std::string, ClientEntry>& entries() { return *entries_; }
    // Queues `text` for client `id`; false when there is no such client or it has no sender.
    bool sendTo(const std::string& id, std::string text);
    // Queues a copy for every client that has a sender.
    void sendToAll(const std::string& text);

   private:
    AsyncMutex::Lock lock_;
    std::map<std::string, ClientEntry>* entries_;
  };

  boost::asio::awaitable<Locked> lockAsync();
  Locked lockBlocking();

 private:
  AsyncMutex mutex_;
  std::map<std::string, ClientEntry> entries_;
};

// Sends `text` to every connected client; for plain threads (the monitors, the collector).
void BroadcastText(const std::string& text, ClientRegistry& registry);

}  // namespace aerohub
