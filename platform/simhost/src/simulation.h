// The simulator's request handling: per-client definitions, event mappings, notification groups and
// requests, answered from the world. Runs on the host thread only; knows nothing of sockets. The
// clients and the dispatch are in simulation.cpp, each family of requests in a file of its own
// beside the module it uses (data_requests, facility_requests, event_requests, object_requests,
// livery_requests).
#ifndef SIMHOST_SIMULATION_H
#define SIMHOST_SIMULATION_H

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "call_log.h"
#include "data_definition.h"
#include "facility_definition.h"
#include "facility_stream.h"
#include "messages.h"
#include "simconnect_wire.h"
#include "world.h"

namespace simhost {

// Where a client's messages go. The host's sessions implement it; tests may too.
class ClientLink {
 public:
  virtual ~ClientLink() = default;
  virtual void send(Message message) = 0;
  [[nodiscard]] virtual std::size_t queuedBytes() const = 0;
  // Closes once what is queued has been written.
  virtual void close() = 0;
};

struct SimulationSettings {
  std::uint32_t liveryEntriesPerMessage = 10;
  bool echoCalls = false;
};

class Simulation {
 public:
  Simulation(World world, CallLog& log, SimulationSettings settings);

  // A client introduced itself: it gets its id and the open message.
  std::uint32_t connect(std::string name, ClientLink& link);
  // The client is gone: its objects are removed and its requests dropped.
  void disconnect(std::uint32_t client);
  // One request frame's operation, send id and body.
  void handle(std::uint32_t client, std::uint32_t op, std::uint32_t sendId, std::span<const std::byte> body);
  // A frame: the world moves on and periodic requests are answered.
  void frame();
  // Sends more of the client's facility replies while its link has room.
  void pump(std::uint32_t client);
  // The quit message to every client, then their links close.
  void quit();
  bool quitting() const { return quitting_; }

  World& world() { return world_; }
  const World& world() const { return world_; }
  bool fireEvent(std::string_view name, std::uint32_t data, std::uint32_t objectId);
  // False when no connected client has that id (0: every client).
  bool raiseException(std::uint32_t client, std::uint32_t code, std::uint32_t sendId, std::uint32_t index);
  // Safe from any thread.
  std::vector<ClientInfo> clients() const;
  std::size_t connectedClients() const;
  // While held, the replies that assign object ids wait, so a client can be caught between a create
  // call and its answer; releasing sends them to the clients still connected.
  void holdAssignedIds(bool hold);

 private:
  struct DataRequest {
    std::uint32_t requestId = 0;
    std::uint32_t defineId = 0;
    std::uint32_t objectId = 0;  // the object's own id
    std::uint32_t period = 0;
    std::uint32_t flags = 0;
    std::uint32_t origin = 0;
    std::uint32_t interval = 0;
    std::uint32_t limit = 0;
    std::uint64_t startFrame = 0;
    std::uint64_t periods = 0;
    std::uint64_t sent = 0;
    std::vector<std::vector<std::byte>> last;  // datum values of the last message
  };

  struct Client {
    std::uint32_t id = 0;
    std::string name;
    ClientLink* link = nullptr;
    std::map<std::uint32_t, DataDefinition> dataDefinitions;
    std::map<std::uint32_t, FacilityDefinition> facilityDefinitions;
    std::map<std::uint32_t, std::string> events;               // client event id -> simulator event name
    std::set<std::pair<std::uint32_t, std::uint32_t>> groups;  // (group, client event id)
    std::map<std::uint32_t, DataRequest> requests;
    std::deque<FacilityStream> streams;
  };

  // What a handler decided; the exception goes back to the client and into the call log.
  struct Outcome {
    std::uint32_t exception = 0;
    std::uint32_t index = 0xFFFFFFFFu;
  };
  static Outcome malformed() { return {1, 0xFFFFFFFFu}; }  // SIMCONNECT_EXCEPTION_ERROR, no index
  // Every argument was there and nothing followed.
  static bool complete(const simconnect::wire::Reader& in) { return in.ok() && in.atEnd(); }

  // Explicit limits, so one client cannot grow the host without bound.
  static constexpr std::size_t kMaxDefinitionsPerClient = 10000;
  static constexpr std::size_t kMaxDatumsPerDefinition = 1000;
  static constexpr std::size_t kMaxFacilityPathsPerDefinition = 20000;
  static constexpr std::size_t kMaxRequestsPerClient = 10000;
  static constexpr std::size_t kMaxObjects = 10000;
  static constexpr std::size_t kMaxQueuedFacilityReplies = 64;
  using Args = std::vector<std::pair<std::string, std::string>>;

  Outcome dispatch(Client& client, std::uint32_t op, simconnect::wire::Reader& in, Args& args);
  // data_requests.cpp
  Outcome addToDataDefinition(Client& client, simconnect::wire::Reader& in, Args& args);
  Outcome requestData(Client& client, simconnect::wire::Reader& in, Args& args);
  Outcome setData(Client& client, simconnect::wire::Reader& in, Args& args);
  // Sends the request's message when its values call for one; false when the request is finished.
  bool answer(Client& client, DataRequest& request, bool periodic);
  // facility_requests.cpp
  Outcome addToFacilityDefinition(Client& client, simconnect::wire::Reader& in, Args& args);
  Outcome requestFacilityData(Client& client, simconnect::wire::Reader& in, Args& args);
  // event_requests.cpp
  Outcome mapEvent(Client& client, simconnect::wire::Reader& in, Args& args);
  Outcome transmitEvent(Client& client, simconnect::wire::Reader& in, Args& args);
  Outcome addToGroup(Client& client, simconnect::wire::Reader& in, Args& args);
  void notifySubscribers(const std::string& eventName, std::uint32_t data);
  // object_requests.cpp
  Outcome createObject(Client& client, std::uint32_t op, simconnect::wire::Reader& in, Args& args);
  Outcome releaseControl(Client& client, simconnect::wire::Reader& in, Args& args);
  Outcome removeObject(Client& client, simconnect::wire::Reader& in, Args& args);
  // livery_requests.cpp
  Outcome enumerateLiveries(Client& client, simconnect::wire::Reader& in, Args& args);

  void send(Client& client, Message message);
  void publishClients();

  World world_;
  CallLog& log_;
  SimulationSettings settings_;
  std::map<std::uint32_t, Client> clients_;
  std::uint32_t nextClientId_ = 1;
  bool quitting_ = false;
  bool holdAssignedIds_ = false;
  std::vector<std::pair<std::uint32_t, Message>> heldAssignments_;  // (client id, reply)
  mutable std::mutex publishedMutex_;
  std::vector<ClientInfo> published_;  // copy of the client list for other threads
};

}  // namespace simhost

#endif  // SIMHOST_SIMULATION_H
