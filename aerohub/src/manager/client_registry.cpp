#include "manager/client_registry.h"

namespace aerohub {

void ClientRegistry::add(ClientEntry entry) {
  std::lock_guard lock(mutex_);
  auto id = entry.id;
  entries_.insert_or_assign(std::move(id), std::move(entry));
}

void ClientRegistry::remove(const std::string& id) {
  std::lock_guard lock(mutex_);
  entries_.erase(id);
}

std::size_t ClientRegistry::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

std::vector<std::shared_ptr<ClientSender>> ClientRegistry::senders() const {
  std::vector<std::shared_ptr<ClientSender>> out;
  std::lock_guard lock(mutex_);
  out.reserve(entries_.size());
  for (const auto& [id, entry] : entries_) {
    if (entry.sender) out.push_back(entry.sender);
  }
  return out;
}

void ClientRegistry::broadcast(const Payload& text) const {
  for (const auto& sender : senders()) sender->send(text);
}

ClientRegistration::ClientRegistration(std::shared_ptr<ClientRegistry> registry, ClientEntry entry)
    : registry_(std::move(registry)), entry_(std::move(entry)) {
  registry_->add(entry_);
}

ClientRegistration::~ClientRegistration() {
  registry_->remove(entry_.id);
}

}  // namespace aerohub
