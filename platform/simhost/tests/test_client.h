// Test helpers: an in-process host and a SimConnect client with bounded waits for its messages.
#ifndef SIMHOST_TESTS_TEST_CLIENT_H
#define SIMHOST_TESTS_TEST_CLIENT_H

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "simconnect_api.h"
#include "simhost/sim_host.h"

namespace simhost::test {

using namespace std::chrono_literals;

// A received message, copied out of the client library's buffer.
struct Received {
  std::vector<std::byte> bytes;
  [[nodiscard]] DWORD id() const { return field(8); }
  [[nodiscard]] DWORD field(std::size_t offset) const {
    DWORD value = 0;
    if (offset + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + offset, 4);
    return value;
  }
  template <typename T>
  [[nodiscard]] [[nodiscard]] [[nodiscard]] [[nodiscard]] [[nodiscard]] T at(std::size_t offset) const {
    T value{};
    EXPECT_LE(offset + sizeof(T), bytes.size());
    if (offset + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
  }
  [[nodiscard]] std::string text(std::size_t offset, std::size_t width) const {
    EXPECT_LE(offset + width, bytes.size());
    const auto* start = reinterpret_cast<const char*>(bytes.data() + offset);
    return {start, ::strnlen(start, std::min(width, bytes.size() - std::min(offset, bytes.size())))};
  }
};

class Client {
 public:
  // Opens against `address`; check ok() (a test of a failed open reads result()).
  Client(const std::string& address, const std::string& name = "test client") : name_(name) {
    ::setenv("SIMCONNECT_HOST", address.c_str(), 1);
    result_ = SimConnect_Open(&handle_, name.c_str(), nullptr, 0, nullptr, 0);
  }
  ~Client() {
    if (handle_ != nullptr) SimConnect_Close(handle_);
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  [[nodiscard]] bool ok() const { return result_ == S_OK && handle_ != nullptr; }
  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] HRESULT result() const { return result_; }
  [[nodiscard]] HANDLE handle() const { return handle_; }
  [[nodiscard]] DWORD lastSendId() const {
    DWORD id = 0;
    SimConnect_GetLastSentPacketID(handle_, &id);
    return id;
  }
  void close() {
    SimConnect_Close(handle_);
    handle_ = nullptr;
  }

  // The next message, polled until the deadline; nothing when none came.
  std::optional<Received> next(std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      SIMCONNECT_RECV* message = nullptr;
      DWORD size = 0;
      if (SimConnect_GetNextDispatch(handle_, &message, &size) == S_OK) {
        Received received;
        received.bytes.resize(size);
        std::memcpy(received.bytes.data(), message, size);
        EXPECT_EQ(message->dwSize, size);
        return received;
      }
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      std::this_thread::yield();
    }
  }

  // Skips messages until one of that kind arrives.
  std::optional<Received> nextOf(DWORD id, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      auto message = next(
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
      if (!message) return std::nullopt;
      if (message->id() == id) return message;
    }
    return std::nullopt;
  }

  // Everything that arrives until `done` says so (or the deadline passes).
  std::vector<Received> collectUntil(const std::function<bool(const Received&)>& done,
                                     std::chrono::milliseconds timeout = 10s) {
    std::vector<Received> out;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      auto message = next(
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
      if (!message) break;
      out.push_back(*message);
      if (done(out.back())) break;
    }
    return out;
  }

  // Every message that arrives before the answer to a marker request sent now. The host answers in
  // order on one connection, so this is all it sent before it processed the marker.
  std::vector<Received> barrier(std::chrono::milliseconds timeout = 10s) {
    constexpr DWORD kMarker = 0xFFFFFF00u;
    if (!markerDefined_) {
      SimConnect_AddToDataDefinition(handle_, kMarker, "CAMERA STATE", "", SIMCONNECT_DATATYPE_INT32);
      markerDefined_ = true;
    }
    SimConnect_RequestDataOnSimObject(handle_, kMarker, kMarker, 0, SIMCONNECT_PERIOD_ONCE);
    bool seen = false;
    auto messages = collectUntil(
        [&](const Received& m) {
          seen = m.id() == SIMCONNECT_RECV_ID_SIMOBJECT_DATA && m.field(12) == kMarker;
          return seen;
        },
        timeout);
    EXPECT_TRUE(seen) << "the marker answer did not come";
    if (seen) messages.pop_back();
    return messages;
  }

  // Drains what is already there: the host has answered every earlier call once the call log shows
  // a later one, so tests sync through the log before draining.
  std::vector<Received> drain() {
    std::vector<Received> out;
    while (auto message = next(0ms)) out.push_back(*message);
    return out;
  }

 private:
  std::string name_;
  bool markerDefined_ = false;
  HANDLE handle_ = nullptr;
  HRESULT result_ = E_FAIL;
};

// A host with the installed data on an ephemeral port and a manual clock.
inline HostOptions manualOptions() {
  HostOptions options;
  options.manualClock = true;
  return options;
}

// Waits until the host has processed the client's latest call (calls are processed in order, so
// everything sent before it has been answered too). Clients in one test carry distinct names.
inline std::optional<CallRecord> processed(const SimHost& host, const std::string& clientName, DWORD sendId) {
  return host.waitForCall(
      [&](const CallRecord& c) { return c.clientName == clientName && c.sendId == sendId; }, 5s);
}

}  // namespace simhost::test

#endif  // SIMHOST_TESTS_TEST_CLIENT_H
