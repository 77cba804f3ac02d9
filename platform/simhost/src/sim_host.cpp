/*
 * Runs the simulator on a thread of its own and gives other threads a blocking interface to it.
 * The constructor loads the data into a world, hands that to the simulation, opens the listeners,
 * and then starts the thread, which serves sockets and frames from one io_context. Methods that
 * touch the world go through onHost, which posts a task to that thread and waits, so requests,
 * frames and outside calls take turns. The call log is used directly, and its wait functions also
 * serve to wait for quitting and for clients. Quitting ends the frames and the accepting, then
 * gives queued messages a limited time to go out.
 */
#include "simhost/sim_host.h"

#include <atomic>
#include <cstdlib>
#include <future>
#include <stdexcept>
#include <thread>

#include <utility>  // Boost 1.74's Asio uses std::exchange without including it

#include <boost/asio.hpp>

#include "airport_generator.h"
#include "call_log.h"
#include "control.h"
#include "server.h"
#include "simulation.h"

#ifndef SIMHOST_SOURCE_DATA_DIR
// The build may define the folder; this keeps the file compiling when it does not.
#define SIMHOST_SOURCE_DATA_DIR ""
#endif

namespace simhost {

namespace asio = boost::asio;

namespace {

constexpr auto kQuitFlushDeadline = std::chrono::seconds(2);

// The data folder's airports come first, then the extra folders in the order given, then the
// generated ones. Duplicates are not filtered out here.
std::vector<std::shared_ptr<const Airport>> loadAirports(const HostOptions& options,
                                                         const std::filesystem::path& dataDir) {
  std::vector<std::shared_ptr<const Airport>> airports;
  std::vector<std::filesystem::path> folders{dataDir / "airports"};
  folders.insert(folders.end(), options.airportDirs.begin(), options.airportDirs.end());
  for (const auto& folder : folders) {
    // A folder that does not exist is skipped without an error, so a data folder may lack an
    // airports folder.
    if (!std::filesystem::is_directory(folder)) continue;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    }
    // Directory iteration has no set order; sorting makes the airports load in the same order on
    // each run.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) airports.push_back(std::make_shared<const Airport>(loadAirportFile(file)));
  }
  for (const auto& [icao, paths] : options.syntheticAirports) {
    airports.push_back(std::make_shared<const Airport>(generateAirport(icao, paths)));
  }
  return airports;
}

}  // namespace

// An environment variable that is set but empty counts as unset. The constructor asks for this
// folder only when the options name none.
std::filesystem::path defaultDataDir() {
  if (const char* configured = std::getenv("SIMHOST_DATA"); configured != nullptr && *configured != '\0') {
    return configured;
  }
  return SIMHOST_SOURCE_DATA_DIR;
}

// Holds the state behind SimHost. What the simulation and the server own is meant to be touched on
// the host thread once that runs; the atomic flags and the log are used from other threads too.
class SimHost::Impl {
 public:
  explicit Impl(HostOptions options)
      : options_(std::move(options)), work_(asio::make_work_guard(io_)), frameTimer_(io_) {
    const std::filesystem::path dataDir = options_.dataDir.empty() ? defaultDataDir() : options_.dataDir;
    const std::filesystem::path scenarioFile =
        options_.scenarioFile.empty() ? dataDir / "scenario.json" : options_.scenarioFile;
    // Keeps the frame period between 1 ms and 1 s and rules out a division by zero in
    // scheduleFrame. It is tested before a file is loaded or a port opened.
    if (!(options_.frameRate >= 1 && options_.frameRate <= 1000))
      throw std::runtime_error("frame rate 1 to 1000");
    Scenario scenario = Scenario::load(scenarioFile);
    // Has to come before the scenario is moved into the world, which then starts at the replaced
    // time.
    if (options_.startUnixSeconds) scenario.startUnixSeconds = *options_.startUnixSeconds;
    World world(Catalogue::load(dataDir / "simobjects.json"), loadAirports(options_, dataDir),
                std::move(scenario), options_.frameRate);
    if (!options_.trafficFile.empty()) world.addTraffic(loadTraffic(options_.trafficFile));
    simulation_ = std::make_unique<Simulation>(
        std::move(world), log_,
        SimulationSettings{options_.liveryEntriesPerMessage, options_.logCallsToStdout});
    server_ = std::make_unique<Server>(io_, *simulation_, options_.bindAddress, options_.port,
                                       options_.maxQueuedBytes);
    // Runs on the host thread. The flag is set before notify() so that whoever wakes up in a log
    // wait finds it already true.
    server_->onDrained = [this] {
      drained_ = true;
      log_.notify();
    };
    if (options_.controlPort) {
      control_ =
          std::make_unique<ControlServer>(io_, options_.bindAddress, *options_.controlPort,
                                          [this](const std::string& line) { return runCommand(line); });
    }
    server_->start();
    if (!options_.manualClock) {
      // The base for the first due time, one period from now. With a manual clock no timer is
      // started, and frames come from step() or a control command.
      nextFrame_ = std::chrono::steady_clock::now();
      scheduleFrame();
    }
    // Started after the simulation and the listeners exist, so their construction needs no
    // locking. Operations already begun, such as the first accept, complete once run() is called.
    thread_ = std::thread([this] { io_.run(); });
    hostThread_ = thread_.get_id();
  }

  // The order matters: quit on the host thread, wait for the sessions to drain, and only then stop
  // the loop and join. The members can be destroyed afterwards because nothing runs on the host
  // thread any more.
  ~Impl() {
    onHost([this] { doQuit(); });
    // One second longer than the server's own deadline, 3 seconds against 2, so the deadline
    // handler has time to end the remaining sessions before the loop is stopped.
    log_.waitUntil([this] { return drained_.load(); }, kQuitFlushDeadline + std::chrono::seconds(1));
    work_.reset();
    io_.stop();
    thread_.join();
  }

  // Runs `task` on the host thread and returns its result.
  template <typename Task>
  auto onHost(Task&& task) -> decltype(task()) {
    // A call from the host thread runs at once: waiting there for a posted task would block the
    // very thread that has to run it.
    if (std::this_thread::get_id() == hostThread_) return task();
    std::packaged_task<decltype(task())()> packaged(std::forward<Task>(task));
    auto result = packaged.get_future();
    // Capturing the local by reference works because get() below does not return until the task
    // has run. For the same reason callers may pass lambdas that refer to their own locals. An
    // exception thrown by the task is rethrown by get() in the calling thread.
    asio::post(io_, [&packaged] { packaged(); });
    return result.get();
  }

  // Must run on the host thread, and a second call does nothing. The simulation is told first,
  // while the sessions can still take messages; the server then stops accepting and starts its
  // deadline. notify() wakes waiters so that they look at quit_ again.
  void doQuit() {
    if (quit_) return;
    quit_ = true;
    simulation_->quit();
    frameTimer_.cancel();
    if (control_) control_->stop();
    server_->stop(kQuitFlushDeadline);
    log_.notify();
  }

  // Shared by the control port and SimHost::command, and runs on the host thread in both cases.
  // That is why the context's callbacks call doQuit and dropAll directly.
  std::string runCommand(const std::string& line) {
    ControlContext context{*simulation_, log_, options_.manualClock, [this] { doQuit(); },
                           [this] { return server_->dropAll(); }};
    return runControl(context, line);
  }

  void scheduleFrame() {
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / options_.frameRate));
    // Counts from the last due time, not from now, so lateness does not add up. At 20 frames a
    // second frames are due at 50, 100 and 150 ms, even if the first one runs at 57.
    nextFrame_ += period;
    frameTimer_.expires_at(nextFrame_);
    frameTimer_.async_wait([this, period](boost::system::error_code ec) {
      // The flag is needed besides the error code: cancelling has no effect on a handler that is
      // already queued with success.
      if (ec || quit_) return;
      // A delay of up to 30 periods, one second at 30 frames a second, is made up: due times
      // already past fire at once, so the missed frames run back to back. Beyond that they are
      // dropped.
      simulation_->frame();
      // A host that fell far behind (a stopped debugger, a loaded machine) picks up from now.
      if (std::chrono::steady_clock::now() - nextFrame_ > period * 30)
        nextFrame_ = std::chrono::steady_clock::now();
      scheduleFrame();
    });
  }

  HostOptions options_;
  asio::io_context io_;
  // Keeps run() from returning when no operation is pending, as can happen with a manual clock.
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  // Members are destroyed in reverse order, so the server goes before the simulation it refers to,
  // and the simulation before this log, which it was given.
  CallLog log_;
  std::unique_ptr<Simulation> simulation_;
  std::unique_ptr<Server> server_;
  std::unique_ptr<ControlServer> control_;
  asio::steady_timer frameTimer_;
  std::chrono::steady_clock::time_point nextFrame_;
  std::thread thread_;
  std::thread::id hostThread_;
  // Atomic because running() and the log waits read these flags on other threads without going
  // through onHost.
  std::atomic<bool> quit_{false};
  std::atomic<bool> drained_{false};
};

SimHost::SimHost(HostOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}
SimHost::~SimHost() = default;

// Needs no onHost: the port is fixed in the constructor, before the host thread starts.
std::uint16_t SimHost::port() const {
  return impl_->server_->port();
}

std::string SimHost::address() const {
  // An IPv6 address needs brackets, or its colons would run into the one before the port:
  // "[::1]:5000".
  const std::string host = impl_->options_.bindAddress == "::1" ? "[::1]" : impl_->options_.bindAddress;
  return host + ":" + std::to_string(port());
}

// Gives 0 when the options asked for no control port.
std::uint16_t SimHost::controlPort() const {
  return impl_->control_ ? impl_->control_->port() : 0;
}

void SimHost::quit() {
  impl_->onHost([this] { impl_->doQuit(); });
}

std::size_t SimHost::dropClients() {
  return impl_->onHost([this] { return impl_->server_->dropAll(); });
}

bool SimHost::running() const {
  return !impl_->quit_;
}

// Both flags are required: quit_ is set at the start of quitting, drained_ only when the last
// session has closed.
bool SimHost::waitUntilQuit(std::chrono::milliseconds timeout) const {
  return impl_->log_.waitUntil([this] { return impl_->quit_ && impl_->drained_; }, timeout);
}

std::vector<CallRecord> SimHost::calls() const {
  return impl_->log_.all();
}
void SimHost::clearCalls() {
  impl_->log_.clear();
}

std::optional<CallRecord> SimHost::waitForCall(const std::function<bool(const CallRecord&)>& match,
                                               std::chrono::milliseconds timeout) const {
  return impl_->log_.waitFor(match, timeout);
}

bool SimHost::waitForCallCount(std::size_t count, std::chrono::milliseconds timeout) const {
  return impl_->log_.waitForCount(count, timeout);
}

std::vector<ClientInfo> SimHost::clients() const {
  return impl_->simulation_->clients();
}

bool SimHost::waitForClients(std::size_t count, std::chrono::milliseconds timeout) const {
  return impl_->log_.waitUntil([this, count] { return impl_->simulation_->connectedClients() >= count; },
                               timeout);
}

// Copies plain values out on the host thread, so the list stays usable after the objects have
// changed or gone.
std::vector<ObjectInfo> SimHost::objects() const {
  return impl_->onHost([this] {
    std::vector<ObjectInfo> out;
    for (const SimObject* object : impl_->simulation_->world().objects()) {
      ObjectInfo info;
      info.id = object->id;
      info.kind = std::string(kindName(object->kind));
      info.title = object->title;
      info.livery = object->livery;
      info.tailNumber = impl_->simulation_->world().readString(*object, *parseVariable("ATC ID"));
      info.ownerClient = object->owner;
      info.aiControlled = object->aiControlled;
      info.frozenLatLon = object->frozenLatLon;
      info.frozenAltitude = object->frozenAltitude;
      info.frozenAttitude = object->frozenAttitude;
      out.push_back(std::move(info));
    }
    return out;
  });
}

std::optional<double> SimHost::getNumber(std::uint32_t objectId, std::string_view variable,
                                         std::string_view unit) const {
  return impl_->onHost([&]() -> std::optional<double> {
    const World& world = impl_->simulation_->world();
    const SimObject* object = world.find(objectId);
    auto ref = parseVariable(variable);
    // An empty unit passes on a null pointer, while a unit name that is not known fails the call
    // instead of falling back to some default.
    const Unit* resolved = unit.empty() ? nullptr : findUnit(unit);
    if (object == nullptr || !ref || (!unit.empty() && resolved == nullptr)) return std::nullopt;
    double value = 0;
    if (world.readNumber(*object, *ref, resolved, value) != Access::kOk) return std::nullopt;
    return value;
  });
}

std::optional<std::string> SimHost::getString(std::uint32_t objectId, std::string_view variable) const {
  return impl_->onHost([&]() -> std::optional<std::string> {
    const World& world = impl_->simulation_->world();
    const SimObject* object = world.find(objectId);
    auto ref = parseVariable(variable);
    // A variable that does not hold text gives nothing here, rather than its number as a string.
    if (object == nullptr || !ref || !ref->isText()) return std::nullopt;
    return world.readString(*object, *ref);
  });
}

// Uses the same unit rules as getNumber. False covers an unknown object, variable or unit as well
// as a write the world refuses.
bool SimHost::setNumber(std::uint32_t objectId, std::string_view variable, double value,
                        std::string_view unit) {
  return impl_->onHost([&] {
    World& world = impl_->simulation_->world();
    SimObject* object = world.find(objectId);
    auto ref = parseVariable(variable);
    const Unit* resolved = unit.empty() ? nullptr : findUnit(unit);
    if (object == nullptr || !ref || (!unit.empty() && resolved == nullptr)) return false;
    return world.writeNumber(*object, *ref, resolved, value) == Access::kOk;
  });
}

bool SimHost::setString(std::uint32_t objectId, std::string_view variable, std::string_view value) {
  return impl_->onHost([&] {
    World& world = impl_->simulation_->world();
    SimObject* object = world.find(objectId);
    auto ref = parseVariable(variable);
    if (object == nullptr || !ref) return false;
    // There is no isText() test as in getString; the world's writeString decides whether the
    // variable takes the text.
    return world.writeString(*object, *ref, value) == Access::kOk;
  });
}

bool SimHost::fireEvent(std::string_view eventName, std::uint32_t data, std::uint32_t objectId) {
  return impl_->onHost([&] { return impl_->simulation_->fireEvent(eventName, data, objectId); });
}

bool SimHost::raiseException(std::uint32_t clientId, std::uint32_t code, std::uint32_t sendId,
                             std::uint32_t index) {
  return impl_->onHost([&] { return impl_->simulation_->raiseException(clientId, code, sendId, index); });
}

// Refused without a manual clock, where the timer already drives the frames. The frames run as one
// task, so a request that arrives during step(10) is handled after the tenth.
void SimHost::step(unsigned frames) {
  if (!impl_->options_.manualClock) throw std::logic_error("SimHost::step needs HostOptions::manualClock");
  impl_->onHost([&] {
    for (unsigned i = 0; i < frames; ++i) impl_->simulation_->frame();
  });
}

void SimHost::setScenarioPaused(bool paused) {
  impl_->onHost([&] { impl_->simulation_->world().setScenarioPaused(paused); });
}

// Takes the same path as a line on the control port, and works without that port being open.
std::string SimHost::command(std::string_view line) {
  return impl_->onHost([&] { return impl_->runCommand(std::string(line)); });
}

}  // namespace simhost
