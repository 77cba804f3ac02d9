// The simulator stand-in, runnable inside a test process: it serves the SimConnect client library on a
// loopback port, flies the user's aircraft through a scenario, keeps AI objects, answers data,
// facility and livery requests, and logs every call it receives.
//
//   simhost::SimHost host({.manualClock = true});         // ephemeral port, installed data
//   setenv("SIMCONNECT_HOST", host.address().c_str(), 1);  // before SimConnect_Open
//   ... SimConnect_TransmitClientEvent(...) ...
//   auto call = host.waitForCall([](const simhost::CallRecord& c) {
//     return c.function == "SimConnect_TransmitClientEvent";
//   });
//   host.step(30);  // one simulated second of frames, processed before step returns
//
// Threading: the host runs on a thread of its own; every member may be called from any thread.
// Calls that read or change the simulation run on the host thread and return once it has answered.
// Waits are bounded by their time-out and return as soon as their condition holds.
#ifndef SIMHOST_SIM_HOST_H
#define SIMHOST_SIM_HOST_H

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace simhost {

struct HostOptions {
  std::string bindAddress = "127.0.0.1";  // loopback addresses only
  std::uint16_t port = 0;                 // 0: an ephemeral port (see SimHost::port)
  std::filesystem::path dataDir;          // empty: defaultDataDir()
  std::filesystem::path scenarioFile;     // empty: dataDir / "scenario.json"
  std::filesystem::path trafficFile;      // AI aircraft flying tracks (dataDir / "traffic.json"); empty: none
  std::optional<std::int64_t> startUnixSeconds;    // replaces the scenario's start time
  std::vector<std::filesystem::path> airportDirs;  // searched after dataDir / "airports"
  // Synthetic airports made at start: ICAO and number of taxi paths.
  std::vector<std::pair<std::string, std::size_t>> syntheticAirports;
  double frameRate = 30.0;                     // visual frames per simulated second
  bool manualClock = false;                    // frames advance only through step()
  std::uint32_t liveryEntriesPerMessage = 10;  // entries in one part of the livery list
  bool logCallsToStdout = false;               // echo each call-log line (the executable's --log-calls)
  std::optional<std::uint16_t> controlPort;    // also take control commands on this loopback port (0: any)
  std::size_t maxQueuedBytes = 64u << 20;  // a client with more than this waiting to be written is dropped
};

// The data folder installed beside the executable, else the source tree's.
std::filesystem::path defaultDataDir();

// One request as the host received it.
struct CallRecord {
  std::uint64_t sequence = 0;                             // from 1, in arrival order over all clients
  std::uint32_t client = 0;                               // connection id, from 1
  std::string clientName;                                 // the name given to SimConnect_Open
  std::string function;                                   // "SimConnect_TransmitClientEvent"
  std::uint32_t sendId = 0;                               // the client's send id of the call
  std::vector<std::pair<std::string, std::string>> args;  // argument names and values, in call order
  std::uint32_t exception = 0;                            // SIMCONNECT_EXCEPTION_* sent back, 0 when accepted

  // The argument's value, or "" when the call has no such argument.
  [[nodiscard]] std::string arg(std::string_view name) const;
  // "#12 client 1 (Corvane) SimConnect_TransmitClientEvent object=0 event=GEAR_UP data=1 ... -> ok"
  [[nodiscard]] std::string toString() const;
};

struct ClientInfo {
  std::uint32_t id = 0;
  std::string name;
  bool connected = false;
};

struct ObjectInfo {
  std::uint32_t id = 0;
  std::string kind;  // "user", "aircraft", "parked", "object"
  std::string title;
  std::string livery;
  std::string tailNumber;
  std::uint32_t ownerClient = 0;  // the client that created it, 0 for the user's aircraft
  bool aiControlled = false;      // false once released
  bool frozenLatLon = false;
  bool frozenAltitude = false;
  bool frozenAttitude = false;
};

class SimHost {
 public:
  // Loads the data, binds the port and starts serving. Throws std::runtime_error when the data cannot
  // be read or the address cannot be bound.
  explicit SimHost(HostOptions options = {});
  ~SimHost();  // quit(), then joins the host thread
  SimHost(const SimHost&) = delete;
  SimHost& operator=(const SimHost&) = delete;

  [[nodiscard]] std::uint16_t port() const;
  [[nodiscard]] std::string address() const;  // "127.0.0.1:PORT", the form SIMCONNECT_HOST takes

  // Sends the quit message to every client, closes every connection and stops serving. Idempotent.
  void quit();
  // Resets every client connection without a quit message, as a simulator that crashed leaves them,
  // and goes on serving new clients. Returns how many were dropped.
  std::size_t dropClients();
  [[nodiscard]] bool running() const;
  // True once quit() has run and every connection has closed (or the 2 s flush deadline passed).
  [[nodiscard]] bool waitUntilQuit(std::chrono::milliseconds timeout) const;
  // The control port when HostOptions::controlPort was given, else 0.
  [[nodiscard]] std::uint16_t controlPort() const;

  [[nodiscard]] std::vector<CallRecord> calls() const;
  void clearCalls();
  // The first logged call (already logged or arriving within the time-out) that matches.
  std::optional<CallRecord> waitForCall(const std::function<bool(const CallRecord&)>& match,
                                        std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  [[nodiscard]] bool waitForCallCount(std::size_t count,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

  [[nodiscard]] std::vector<ClientInfo> clients() const;
  // True once `count` clients are connected (open message sent).
  [[nodiscard]] bool waitForClients(std::size_t count,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  [[nodiscard]] std::vector<ObjectInfo> objects() const;

  // Object 0 is the user's aircraft. Units as in a data definition; "" means the variable's own.
  [[nodiscard]] std::optional<double> getNumber(std::uint32_t objectId, std::string_view variable,
                                                std::string_view unit = "") const;
  [[nodiscard]] std::optional<std::string> getString(std::uint32_t objectId, std::string_view variable) const;
  // False when the object, variable or unit is unknown or the variable cannot take the value.
  bool setNumber(std::uint32_t objectId, std::string_view variable, double value, std::string_view unit = "");
  bool setString(std::uint32_t objectId, std::string_view variable, std::string_view value);

  // Fires a simulator event as if the simulator raised it: it acts on the object and reaches every
  // client that subscribed to it. False for an unknown event or object.
  bool fireEvent(std::string_view eventName, std::uint32_t data, std::uint32_t objectId = 0);
  // Sends an exception message to one client, or to every client when clientId is 0. False when no
  // connected client has that id.
  bool raiseException(std::uint32_t clientId, std::uint32_t code, std::uint32_t sendId = 0,
                      std::uint32_t index = 0xFFFFFFFFu);
  // Manual clock: runs that many frames and returns once they ran and their messages were handed to
  // the connections (a client sees them with its next SimConnect_GetNextDispatch calls).
  void step(unsigned frames = 1);
  // Stops or restarts the scenario's motion; the clock keeps running.
  void setScenarioPaused(bool paused);

  // One control command line as the executable takes it on standard input; returns the reply.
  std::string command(std::string_view line);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace simhost

#endif  // SIMHOST_SIM_HOST_H
