// aerohub_load: many WebSocket clients polling the bridge while the simulator stand-in streams and
// AI-aircraft data is pushed to all of them. Prints the figures and a verdict; see --help.
#include <fcntl.h>
#include <unistd.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

#include "ai_traffic.h"
#include "load_clients.h"
#include "load_options.h"
#include "process_figures.h"
#include "support/bridge_process.h"

namespace aerohub::load {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using testing::BridgeHome;
using testing::ChildProcess;

// Spare descriptors beyond one per client: the runtime's own, the AI requester, the traffic link.
constexpr long kSpareDescriptors = 64;

// The simulator stand-in on its own free-running clock and a bridge pointed at it, in a throw-away
// per-user folder.
struct StartedRig {
  std::uint16_t simPort = testing::freePort();
  std::uint16_t wsPort = testing::freePort();
  BridgeHome home{wsPort, "load"};
  std::unique_ptr<ChildProcess> sim;
  std::unique_ptr<ChildProcess> bridge;
  [[nodiscard]] std::string simAddress() const { return "127.0.0.1:" + std::to_string(simPort); }
};

// The children's standard output and error go to a file while they are started, so that their
// lines do not bury the figures.
class OutputToFile {
 public:
  // Points descriptors 1 and 2 at the file and keeps duplicates of the old ones for the
  // destructor. The copies made by dup2 do not carry close-on-exec, so children started meanwhile
  // inherit them, while file_ itself is closed in the child.
  explicit OutputToFile(const std::filesystem::path& path)
      : file_(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)) {
    // Text still in the stdio buffers has to go out first, or it would land in the children's file
    // after the switch.
    std::fflush(stdout);
    std::fflush(stderr);
    // When the file cannot be opened nothing is redirected, and the destructor leaves at the same
    // test, so the output simply stays where it was.
    if (file_ < 0) return;
    savedOut_ = ::dup(STDOUT_FILENO);
    savedErr_ = ::dup(STDERR_FILENO);
    ::dup2(file_, STDOUT_FILENO);
    ::dup2(file_, STDERR_FILENO);
  }
  ~OutputToFile() {
    if (file_ < 0) return;
    ::dup2(savedOut_, STDOUT_FILENO);
    ::dup2(savedErr_, STDERR_FILENO);
    ::close(savedOut_);
    ::close(savedErr_);
    ::close(file_);
  }
  // A copy would restore and close the same descriptors a second time.
  OutputToFile(const OutputToFile&) = delete;
  OutputToFile& operator=(const OutputToFile&) = delete;

 private:
  int file_;
  int savedOut_ = -1;
  int savedErr_ = -1;
};

std::string startRig(StartedRig& rig, const LoadOptions& options) {
  // The bridge runs its HTTPS relay when both relay ports are free, and then needs these files.
  OutputToFile quiet(rig.home.root / "children.out");
  rig.home.installCertificate();
  rig.sim = std::make_unique<ChildProcess>(options.simhostPath,
                                           std::vector<std::string>{"--port", std::to_string(rig.simPort)},
                                           rig.home.workDir, std::vector<std::string>{});
  if (!testing::waitForPort(rig.simPort, 20s))
    return "the simulator stand-in did not start (" + options.simhostPath + ")";
  rig.bridge =
      std::make_unique<ChildProcess>(options.aerohubPath, std::vector<std::string>{}, rig.home.workDir,
                                     std::vector<std::string>{"USERPROFILE=" + rig.home.profile.string(),
                                                              "SIMCONNECT_HOST=" + rig.simAddress()});
  if (!testing::waitForPort(rig.wsPort, 20s)) return "the bridge did not start (" + options.aerohubPath + ")";
  return {};
}

// Polls `done` until it holds or the time is up.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  return testing::eventually(done, timeout);
}

// Without a reading, for instance when no bridge process id is known, the text is "unknown".
std::string memoryText(const std::optional<MemoryFigures>& m) {
  if (!m) return "unknown";
  return "VmRSS " + std::to_string(m->rssKb) + " kB, VmHWM " + std::to_string(m->hwmKb) + " kB";
}

// Counts lines holding at least one of the needles. The inner loop stops at the first hit, so a
// line with two of them still counts once.
int countLines(const std::string& text, std::initializer_list<std::string_view> needles) {
  int n = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    for (const auto needle : needles) {
      if (line.find(needle) != std::string::npos) {
        ++n;
        break;
      }
    }
  }
  return n;
}

// Takes the value at the rounded position p * (size - 1), without interpolating, and turns
// microseconds into milliseconds. The input must already be sorted ascending. With 101 values, p =
// 0.99 picks index 99; a stored 3000 there is returned as 3.0. An empty list gives 0.
double percentile(std::vector<std::uint32_t>& sorted, double p) {
  if (sorted.empty()) return 0;
  const auto at = static_cast<std::size_t>(std::lround(p * static_cast<double>(sorted.size() - 1)));
  return sorted[std::min(at, sorted.size() - 1)] / 1000.0;
}

// Asks the kernel for the running executable's path, which holds whatever the working directory is
// or however the program was called; argv[0] is used only when that link cannot be read.
std::string programDirectory(const char* argv0) {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) self = std::filesystem::absolute(argv0, ec);
  return self.parent_path().string();
}

// Runs the whole load test on the calling thread, while the clients live on their own threads and
// are steered through the atomic flags of RunControl. Returns 0 for a pass, 1 for a failed verdict
// and 2 when the run could not be set up.
int run(const LoadOptions& options) {
  const long fdLimit = raiseOpenFileLimit();
  // 1000 clients ask for 1064 descriptors. A negative limit skips the test, and the run goes
  // ahead.
  if (fdLimit >= 0 && fdLimit < options.clients + kSpareDescriptors) {
    std::cerr << "aerohub_load: " << options.clients << " clients need about "
              << options.clients + kSpareDescriptors << " open files; the limit is " << fdLimit << "\n";
    return 2;
  }

  // Stays empty when a port was given on the command line. Everything that needs the children or
  // the bridge's log tests it first.
  std::unique_ptr<StartedRig> rig;
  std::uint16_t port = 0;
  std::optional<int> bridgePid = options.bridgePid;
  std::optional<std::string> simAddress = options.simAddress;
  if (options.wsPort) {
    port = *options.wsPort;
  } else {
    rig = std::make_unique<StartedRig>();
    if (auto failed = startRig(*rig, options); !failed.empty()) {
      std::cerr << "aerohub_load: " << failed << "\n";
      return 2;
    }
    port = rig->wsPort;
    bridgePid = rig->bridge->pid();
    simAddress = rig->simAddress();
  }
  // Memory and CPU are read only when the bridge's process id is known, either from the options or
  // from the rig; otherwise the optionals stay empty and the figures are left out.
  const auto memoryStart = bridgePid ? memoryOf(*bridgePid) : std::nullopt;
  const auto cpuStart = bridgePid ? cpuSecondsOf(*bridgePid) : std::nullopt;
  const std::string loadStart = loadAverage();

  AiTraffic traffic;
  // Every client coroutine holds a reference to this object. It is declared before the runtimes
  // and outlives their coroutine frames.
  RunControl control;
  control.port = port;
  control.rate = options.rate;
  control.clients = options.clients;
  control.aiInterval = options.aiInterval;
  control.commandInterval = options.commandInterval;
  const bool commanding = options.commandInterval.count() > 0;
  // Both branches leave aiObjects with at least one entry, which the requester relies on when it
  // takes its index modulo the size.
  if (options.aiObjects > 0 && simAddress) {
    if (auto failed = traffic.start(*simAddress, options.aiObjects); !failed.empty()) {
      std::cerr << "aerohub_load: " << failed << "\n";
      return 2;
    }
    control.aiObjects = traffic.objectIds();
  } else {
    control.aiObjects = {0};  // the user's aircraft: always there
  }

  std::printf("aerohub_load: %d clients, %.1f s, %s, %d client threads, bridge on 127.0.0.1:%u\n",
              options.clients, static_cast<double>(options.duration.count()) / 1000.0,
              options.rate > 0
                  ? ("paced at " + std::to_string(options.rate) + " GetData/s per client").c_str()
                  : "closed loop",
              options.threads, port);
  if (commanding) {
    std::printf("one more client relays a command every %lld ms\n",
                static_cast<long long>(options.commandInterval.count()));
  }
  std::printf("machine: %u processors, load average %s at the start\n", std::thread::hardware_concurrency(),
              loadStart.c_str());
  std::fflush(stdout);

  // One single-threaded runtime per client thread: a connection lives on one thread, so its stream
  // needs no strand.
  std::vector<std::unique_ptr<asio::io_context>> runtimes;
  // A work guard keeps io.run() from returning while its runtime has nothing pending, so each
  // client thread stays until the guards are cleared or the runtime is stopped.
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
  for (int i = 0; i < options.threads; ++i) {
    runtimes.push_back(std::make_unique<asio::io_context>(1));
    guards.push_back(asio::make_work_guard(*runtimes.back()));
  }
  // Sized once, before the coroutines take references to its elements. Resizing it while they run
  // would leave those references dangling.
  std::vector<ClientFigures> figures(static_cast<std::size_t>(options.clients));
  std::vector<std::uint64_t> pushesPerObject(control.aiObjects.size(), 0);
  std::string requesterError;
  CommanderFigures commander;
  for (int i = 0; i < options.clients; ++i) {
    // Clients are dealt out in turn: with 4 threads, clients 0, 4 and 8 share the first runtime
    // and 1, 5 and 9 the second.
    asio::co_spawn(*runtimes[static_cast<std::size_t>(i % options.threads)],
                   runPoller(i, control, figures[static_cast<std::size_t>(i)]), asio::detached);
  }
  asio::co_spawn(*runtimes[0], runAiRequester(control, pushesPerObject, requesterError), asio::detached);
  if (commanding) {
    // With two or more threads the commander sits on a different one from the AI requester; with
    // one thread both share runtime 0.
    asio::co_spawn(*runtimes[options.threads > 1 ? 1 : 0], runCommander(control, commander), asio::detached);
  }
  std::vector<std::thread> threads;
  threads.reserve(runtimes.size());
  // The threads start only after every coroutine has been spawned, so nothing else touches the
  // runtimes while they are being filled. Each lambda refers to the io_context itself, which the
  // unique_ptr keeps in place.
  for (auto& r : runtimes) threads.emplace_back([&io = *r] { io.run(); });

  std::vector<std::string> problems;
  // Waits for one stage of the run. A timeout is added to the problems, and once there is a
  // problem every later call returns at once, so a stuck run does not sit through the remaining
  // timeouts.
  const auto phase = [&](const char* name, const std::function<bool()>& done,
                         std::chrono::milliseconds timeout) {
    if (!problems.empty()) return false;
    if (waitUntil(done, timeout)) return true;
    problems.push_back(std::string("timed out waiting for ") + name);
    return false;
  };
  const int n = options.clients;
  // 20 seconds plus 20 ms per client: 500 clients get 30 seconds.
  const auto setupTime = std::chrono::milliseconds(20'000 + 20 * n);
  // Failures count towards the total as well as successes, so the wait ends as soon as each client
  // has an outcome and does not run into the timeout because some could not connect.
  phase(
      "every client to register",
      [&] {
        return control.registered + control.connectFailures >= n &&
               (control.requesterReady || control.requesterFailed) &&
               (!commanding || control.commanderReady || control.commanderFailed);
      },
      setupTime);
  // A single failed connection is a problem, and that skips the load stage below: the figures
  // would otherwise describe fewer clients than were asked for.
  if (control.connectFailures > 0) {
    problems.push_back(std::to_string(control.connectFailures.load()) + " clients could not connect");
  }
  const auto memoryConnected = bridgePid ? memoryOf(*bridgePid) : std::nullopt;

  // Both times are equal until the load stage sets them, so a run that never got that far lasts 0
  // seconds and the rate is printed as 0.
  Clock::time_point started = Clock::now();
  Clock::time_point stopped = started;
  if (problems.empty()) {
    started = Clock::now();
    control.go = true;
    std::this_thread::sleep_for(options.duration);
    // Clients finish the round trip they are in before they leave their loops, so no request is
    // cut off. Dropped clients are added to the sum because they will not report the end of their
    // loop.
    control.stopSending = true;
    phase(
        "the last round trips",
        [&] { return control.loopsDone + control.dropped >= n && (!commanding || control.commanderStopped); },
        30s);
    // Taken after the last replies rather than at the end of the sleep, so the rate divides the
    // replies by the time in which they all arrived.
    stopped = Clock::now();
    // Every push the bridge sent has then been queued for every client, behind a pong to come.
    phase(
        "the pushes of the last AI requests",
        [&] { return control.aiPushesSeen >= control.aiRequestsSent || control.requesterFailed; }, 30s);
    control.drain = true;
    phase(
        "the final pings", [&] { return control.drained + control.dropped >= n; }, 30s);
  }
  const auto memoryAfter = bridgePid ? memoryOf(*bridgePid) : std::nullopt;
  const auto cpuAfter = bridgePid ? cpuSecondsOf(*bridgePid) : std::nullopt;
  // Set after a failure too. The requester's reader takes a read error from then on as the normal
  // end of its connection.
  control.closeNow = true;
  if (problems.empty()) {
    phase(
        "the clients to close",
        [&] {
          return control.closed + control.dropped >= n && control.requesterClosed &&
                 (!commanding || control.commanderClosed);
        },
        30s);
  }
  // The order here matters. Abandoning releases coroutines that poll a flag, clearing the guards
  // and stopping the runtimes lets io.run() return, and joining ends all access from other
  // threads. After that the plain counters in figures, commander and pushesPerObject can be read
  // without locks.
  control.abandon = true;
  guards.clear();
  for (auto& r : runtimes) r->stop();
  for (auto& t : threads) t.join();
  // The clients' frames go before the figures they point at.
  runtimes.clear();
  const auto memoryClosed = bridgePid ? memoryOf(*bridgePid) : std::nullopt;
  const std::string loadEnd = loadAverage();
  // Clients that close with a close frame leave no connection error in the bridge's log; the bridge
  // writes its line a moment after the client's close has completed.
  std::optional<int> connectionErrors;
  if (rig) {
    std::this_thread::sleep_for(300ms);
    connectionErrors =
        countLines(rig->home.log(), {"error receiving message", "error sending websocket msg"});
  }

  // Figures.
  std::vector<std::uint32_t> latencies;
  std::uint64_t sent = 0;
  std::uint64_t replies = 0;
  std::uint64_t wrong = 0;
  std::uint64_t stray = 0;
  // Starts at the largest value so that the first client's count replaces it; the test after the
  // loop puts it to 0 when there were no clients.
  std::uint64_t pushMin = UINT64_MAX;
  std::uint64_t pushMax = 0;
  int clientsMissingPushes = 0;
  int dropped = 0;
  int clientsMissingReplies = 0;
  // What the requesting client saw is the yardstick for all the others, as each push is expected
  // at every registered client.
  const std::uint64_t pushesSent = control.aiPushesSeen.load();
  for (const auto& f : figures) {
    sent += f.sent;
    replies += f.replies;
    wrong += f.wrongReplies;
    stray += f.strayPushes;
    latencies.insert(latencies.end(), f.latencyUs.begin(), f.latencyUs.end());
    pushMin = std::min(pushMin, f.pushes);
    pushMax = std::max(pushMax, f.pushes);
    // Any difference counts, too many as well as too few. Clients that never registered are left
    // out here and appear among the failed connections.
    if (f.registered && f.pushes != pushesSent) ++clientsMissingPushes;
    if (f.replies != f.sent) ++clientsMissingReplies;
    if (f.dropped) ++dropped;
  }
  if (figures.empty()) pushMin = 0;
  // percentile below and the maximum read from back() both need ascending order.
  std::sort(latencies.begin(), latencies.end());
  const double seconds = std::chrono::duration<double>(stopped - started).count();

  std::printf("round trips: %llu in %.2f s = %.0f per second\n", static_cast<unsigned long long>(replies),
              seconds, seconds > 0 ? static_cast<double>(replies) / seconds : 0.0);
  std::printf("latency: p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", percentile(latencies, 0.50),
              percentile(latencies, 0.99), latencies.empty() ? 0.0 : latencies.back() / 1000.0);
  std::printf("replies: %llu expected, %llu arrived, %llu not an own-aircraft reply\n",
              static_cast<unsigned long long>(sent), static_cast<unsigned long long>(replies),
              static_cast<unsigned long long>(wrong));
  std::printf("AI pushes: %llu requests for %zu objects, %llu pushes sent (seen by the requesting client)",
              static_cast<unsigned long long>(control.aiRequestsSent.load()), control.aiObjects.size(),
              static_cast<unsigned long long>(pushesSent));
  for (std::size_t i = 0; i < control.aiObjects.size(); ++i) {
    std::printf("%s%u: %llu", i == 0 ? " [object " : ", ", control.aiObjects[i],
                static_cast<unsigned long long>(pushesPerObject[i]));
  }
  std::printf("]\n");
  std::printf("AI pushes per client: min %llu, max %llu received; %d clients missed some, %llu stray\n",
              static_cast<unsigned long long>(pushMin), static_cast<unsigned long long>(pushMax),
              clientsMissingPushes, static_cast<unsigned long long>(stray));
  if (commanding) {
    // Sorted in place for the same reason; the order in which the commands were answered is lost
    // from here on.
    std::sort(commander.latencyUs.begin(), commander.latencyUs.end());
    std::printf(
        "relayed commands: %llu sent, %llu answered, %llu busy, %llu other replies; answer p50 %.1f ms, max "
        "%.1f ms\n",
        static_cast<unsigned long long>(commander.sent), static_cast<unsigned long long>(commander.answered),
        static_cast<unsigned long long>(commander.busy), static_cast<unsigned long long>(commander.other),
        percentile(commander.latencyUs, 0.50),
        commander.latencyUs.empty() ? 0.0 : commander.latencyUs.back() / 1000.0);
  }
  std::printf("clients: %d registered, %d could not connect, %d dropped\n", control.registered.load(),
              control.connectFailures.load(), dropped);
  if (bridgePid) {
    std::printf("bridge memory: at start %s; all connected %s; after the run %s; clients closed %s\n",
                memoryText(memoryStart).c_str(), memoryText(memoryConnected).c_str(),
                memoryText(memoryAfter).c_str(), memoryText(memoryClosed).c_str());
    // CPU time is cumulative for the process, so the difference of the two readings is what the
    // bridge used between them.
    if (cpuStart && cpuAfter) {
      std::printf("bridge CPU: %.2f s user+system over the run's %.2f s\n", *cpuAfter - *cpuStart,
                  std::chrono::duration<double>(stopped - started).count());
    }
  }
  if (connectionErrors) std::printf("bridge log: %d connection errors\n", *connectionErrors);
  std::printf("machine: load average %s at the end\n", loadEnd.c_str());

  // From here on each figure that breaks an expectation adds a line, without stopping at the
  // first, so a failed verdict shows everything found. An empty list is the only way to a pass.
  if (replies != sent) problems.push_back(std::to_string(clientsMissingReplies) + " clients missing replies");
  if (wrong > 0) problems.push_back(std::to_string(wrong) + " replies that do not answer GetData");
  if (dropped > 0) problems.push_back(std::to_string(dropped) + " clients dropped");
  if (!requesterError.empty()) problems.push_back(requesterError);
  if (commanding) {
    if (!commander.error.empty()) problems.push_back(commander.error);
    if (commander.sent == 0) problems.emplace_back("no command was relayed");
    // A busy or unexpected reply counts as not answered: with 10 sent, 8 answered and 2 busy, the
    // line reads "2 of 10 relayed commands not answered".
    if (commander.answered != commander.sent) {
      problems.push_back(std::to_string(commander.sent - commander.answered) + " of " +
                         std::to_string(commander.sent) + " relayed commands not answered");
    }
  }
  if (control.aiRequestsSent == 0) problems.emplace_back("no AI request was sent");
  // One push is expected for each request, so either count being the larger is a problem.
  if (pushesSent != control.aiRequestsSent) {
    problems.push_back(std::to_string(control.aiRequestsSent.load()) + " AI requests but " +
                       std::to_string(pushesSent) + " pushes");
  }
  if (clientsMissingPushes > 0)
    problems.push_back(std::to_string(clientsMissingPushes) + " clients missed pushes");
  if (stray > 0) problems.push_back(std::to_string(stray) + " pushes for objects nobody asked about");
  // The zero timeout makes this a look at the child's state instead of a wait.
  if (rig && rig->bridge->wait(0ms)) problems.emplace_back("the bridge ended during the run");
  // The count is empty for a bridge this program did not start, and value_or turns that into no
  // errors.
  if (connectionErrors.value_or(0) > 0)
    problems.push_back("the bridge logged " + std::to_string(*connectionErrors) + " connection errors");
  // Only the first client with an error text is quoted; the counts above tell how many were
  // affected.
  for (const auto& f : figures) {
    if (!f.error.empty()) {
      problems.push_back("first client error: " + f.error);
      break;
    }
  }
  if (problems.empty()) {
    std::printf("verdict: PASS\n");
    return 0;
  }
  std::printf("verdict: FAIL\n");
  for (const auto& p : problems) std::printf("  %s\n", p.c_str());
  // The log is printed only on failure, only for a bridge started here, and only below 200,000
  // bytes.
  if (rig && rig->home.log().size() < 200'000) std::printf("bridge log:\n%s\n", rig->home.log().c_str());
  return 1;
}

}  // namespace
}  // namespace aerohub::load

int main(int argc, char** argv) {
  using namespace aerohub::load;
  // Without options there is only text to show: it goes to standard output when the exit code is 0
  // and to standard error otherwise, and the program ends with that code.
  const auto parsed = parseOptions(argc, argv, programDirectory(argv[0]));
  if (!parsed.options) {
    std::fputs(parsed.text.c_str(), parsed.exitCode == 0 ? stdout : stderr);
    return parsed.exitCode;
  }
  std::fflush(stdout);
  return run(*parsed.options);
}
