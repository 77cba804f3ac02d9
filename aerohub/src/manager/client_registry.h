#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace aerohub {

// One outgoing text, never changed once made: a broadcast hands the same one to every client.
using Payload = std::shared_ptr<const std::string>;

inline Payload makePayload(std::string text) {
  return std::make_shared<const std::string>(std::move(text));
}

// Where a connection's outgoing texts go; queuing never blocks and never fails. After the
// connection has ended the text is dropped.
class ClientSender {
 public:
  virtual ~ClientSender() = default;
  virtual void send(Payload text) = 0;
};

struct ClientEntry {
  std::string id;
  std::shared_ptr<ClientSender> sender;
};

// The connected clients. The lock is held only to change the map or to copy the senders out of it;
// nothing is sent, and nobody waits for anything, while it is held.
class ClientRegistry {
 public:
  void add(ClientEntry entry);
  void remove(const std::string& id);
  std::size_t size() const;

  // Queues the same text for every client that has a sender.
  void broadcast(const Payload& text) const;
  void broadcast(std::string text) const { broadcast(makePayload(std::move(text))); }

 private:
  std::vector<std::shared_ptr<ClientSender>> senders() const;

  mutable std::mutex mutex_;
  std::map<std::string, ClientEntry> entries_;
};

// A client's place in the registry for as long as this lives: a session holds one, so every way out
// of it, a throw included, takes the client out again.
class ClientRegistration {
 public:
  ClientRegistration(std::shared_ptr<ClientRegistry> registry, ClientEntry entry);
  ~ClientRegistration();
  ClientRegistration(const ClientRegistration&) = delete;
  ClientRegistration& operator=(const ClientRegistration&) = delete;
  ClientRegistration(ClientRegistration&&) = delete;
  ClientRegistration& operator=(ClientRegistration&&) = delete;

  [[nodiscard]] const ClientEntry& entry() const { return entry_; }

 private:
  std::shared_ptr<ClientRegistry> registry_;
  ClientEntry entry_;
};

}  // namespace aerohub
