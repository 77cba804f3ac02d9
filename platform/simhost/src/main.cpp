// simhost: the simulator stand-in as a program. Serves the SimConnect client library on a loopback
// port, prints one line when ready, and takes control commands on standard input (and a control port).
#include <pthread.h>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "airport_generator.h"
#include "control.h"
#include "scenario.h"
#include "simconnect_api.h"
#include "simconnect_limits.h"
#include "simhost/sim_host.h"

namespace {

const char* kDescription =
    "The simulator stand-in: serves SimConnect clients (aerohub, Skyherd) on a loopback port, flies the\n"
    "user's aircraft through a scenario, keeps AI objects and answers data, facility and livery requests.";

const char* kFooter = R"(
Clients find the host through SIMCONNECT_HOST="127.0.0.1:PORT" (default 127.0.0.1:50301).
When ready, simhost prints "simhost ready on 127.0.0.1:PORT" (and "control on 127.0.0.1:N").
Standard input takes one control command per line; end of input leaves the host running.

)";

// Splits "ICAO:PATHS" at the first colon. "KCVR:500" gives "KCVR" and 500; an empty name, a
// missing colon or a count outside 1 to 1,000,000 gives false. The outputs may already be changed
// when it fails, so use them only after true.
bool parseIcaoPaths(const std::string& text, std::string& icao, std::size_t& paths) {
  auto colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  icao = text.substr(0, colon);
  try {
    std::size_t used = 0;
    paths = std::stoul(text.substr(colon + 1), &used);
    // stoul stops at the first character that is no digit, so comparing the characters used with
    // the text's length refuses "500x". A negative count wraps to a huge value and fails the upper
    // bound.
    return used == text.size() - colon - 1 && paths > 0 && paths <= 1'000'000;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// Runs in a fixed order: parse the options, perhaps write an airport file and leave, block the
// signals, start the host, announce it, then wait for quit. The exit code is 2 for bad arguments
// and 1 when the file cannot be written or the host cannot start.
int main(int argc, char** argv) {
  simhost::HostOptions options;
  options.port = simconnect::kDefaultPort;
  std::string generate;
  std::string out;
  std::vector<std::string> synthetic;
  std::vector<std::string> airportDirs;
  std::string dataDir;
  std::string scenarioFile;
  std::string trafficFile;
  std::string startUtc;
  std::uint16_t controlPort = 0;

  CLI::App app{kDescription, "simhost"};
  app.set_help_flag("-h,--help", "this text");
  app.footer(std::string(kFooter) + simhost::controlHelp() + "\n");
  app.add_option("--port", options.port,
                 "port to serve on (default 50301, the client library's default; 0 = any free)");
  app.add_option("--bind", options.bindAddress,
                 "loopback address to serve on (default 127.0.0.1; only loopback is accepted)");
  app.add_option("--data", dataDir,
                 "data folder: simobjects.json, scenario.json, traffic.json, airports/ (default: the "
                 "installed data, or $SIMHOST_DATA)");
  app.add_option("--scenario", scenarioFile, "scenario file (default DIR/scenario.json)");
  app.add_option("--start-utc", startUtc, "start the clock here instead of at the scenario's start_utc")
      ->type_name("YYYY-MM-DDTHH:MM:SSZ");
  // The value is optional: a bare --traffic counts as given but leaves trafficFile empty, which
  // later selects the default file.
  auto* traffic = app.add_option("--traffic", trafficFile,
                                 "also fly the AI aircraft of a traffic file (default DIR/traffic.json: "
                                 "three aircraft circling near KCVR)")
                      ->expected(0, 1)
                      ->type_name("[FILE]");
  app.add_option("--airports", airportDirs, "another folder of airport files (repeatable)")->type_name("DIR");
  app.add_option("--synthetic-airport", synthetic,
                 "also serve a generated airport with that many taxi paths (repeatable)")
      ->type_name("ICAO:PATHS");
  app.add_option("--frame-rate", options.frameRate, "visual frames per second (default 30)")->type_name("HZ");
  app.add_flag("--manual-clock", options.manualClock, "frames advance only on the \"step\" command");
  auto* control = app.add_option("--control-port", controlPort,
                                 "also take control commands on this loopback port (0 = any free)");
  app.add_option("--livery-parts", options.liveryEntriesPerMessage,
                 "livery-list entries per message (default 10)");
  app.add_flag("--log-calls", options.logCallsToStdout, "print every call received on standard output");
  app.add_option("--generate-airport", generate, "write a generated airport file (to --out) and exit")
      ->type_name("ICAO:PATHS");
  app.add_option("--out", out, "the file --generate-airport writes")->type_name("FILE");
  // Checks on the option texts throw inside the same try as the parser, so all bad arguments end
  // in one message and exit code 2. CallForHelp is itself a std::exception, so its handler has to
  // come first or --help would be reported as an error.
  try {
    app.parse(argc, argv);
    for (const std::string& text : synthetic) {
      std::string icao;
      std::size_t paths = 0;
      if (!parseIcaoPaths(text, icao, paths)) throw std::invalid_argument("--synthetic-airport ICAO:PATHS");
      options.syntheticAirports.emplace_back(icao, paths);
    }
    // Left unset when the option is missing, so the scenario's own start time applies.
    if (!startUtc.empty()) {
      options.startUnixSeconds = simhost::parseUtc(startUtc);
      if (!options.startUnixSeconds) throw std::invalid_argument("--start-utc YYYY-MM-DDTHH:MM:SSZ");
    }
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "simhost: %s (see --help)\n", error.what());
    return 2;
  }
  options.dataDir = dataDir;
  options.scenarioFile = scenarioFile;
  options.airportDirs.assign(airportDirs.begin(), airportDirs.end());
  // Tests whether the option was given, not its value, because 0 is a valid request for any free
  // port.
  if (control->count() > 0) options.controlPort = controlPort;
  if (traffic->count() > 0) {
    // A bare --traffic takes traffic.json from the --data folder, or from the default data folder
    // when --data was not given either.
    options.trafficFile =
        trafficFile.empty()
            ? (options.dataDir.empty() ? simhost::defaultDataDir() : options.dataDir) / "traffic.json"
            : std::filesystem::path(trafficFile);
  }

  // Generating a file needs no host, so this branch returns before any signal is blocked or port
  // opened.
  if (!generate.empty()) {
    std::string icao;
    std::size_t paths = 0;
    if (!parseIcaoPaths(generate, icao, paths) || out.empty()) {
      std::fprintf(stderr, "simhost: --generate-airport ICAO:PATHS --out FILE\n");
      return 2;
    }
    std::ofstream file(out);
    file << simhost::airportToJson(simhost::generateAirport(icao, paths)).dump(1) << "\n";
    // A failed open shows up here too, as the stream keeps its failed state through the write.
    if (!file) {
      std::fprintf(stderr, "simhost: cannot write %s\n", out.c_str());
      return 1;
    }
    return 0;
  }

  // Termination signals are taken by one thread, so the host quits cleanly instead of dying mid-write.
  sigset_t signals;
  // The mask is set before the host and the reader threads exist, because a new thread inherits
  // its creator's mask. A thread started earlier would keep the signals unblocked and could be
  // killed by one before sigwait sees it.
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  std::unique_ptr<simhost::SimHost> host;
  try {
    host = std::make_unique<simhost::SimHost>(options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "simhost: %s\n", error.what());
    return 1;
  }
  std::printf("simhost ready on %s\n", host->address().c_str());
  if (host->controlPort() != 0)
    std::printf("control on %s:%u\n", options.bindAddress.c_str(), host->controlPort());
  // Standard output is fully buffered when it is a pipe, so without the flush a program waiting
  // for the ready line might never see it.
  std::fflush(stdout);

  // Held while a command runs and its reply is printed, so the process never ends half-way through one.
  static std::mutex replying;
  // Detached because getline can block for as long as standard input stays open, so a join might
  // never finish. Capturing `host` by reference holds up because main ends through _Exit and never
  // destroys it.
  std::thread([&host] {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (line.empty()) continue;
      std::lock_guard lock(replying);
      const std::string reply = host->command(line);
      std::printf("%s\n", reply.c_str());
      std::fflush(stdout);
      // After a command that stops the host, reading ends and the lock is released, which lets the
      // main thread finish.
      if (!host->running()) return;
    }
  }).detach();
  std::thread([&host, signals] {
    int received = 0;
    // Takes one signal only. Later ones stay blocked and pending while the host shuts down.
    sigwait(&signals, &received);
    host->quit();
  }).detach();

  // The body is empty because the waiting happens inside the call; the loop simply asks again
  // until it reports the quit.
  while (!host->waitUntilQuit(std::chrono::seconds(1))) {
  }
  // Waits for a reply in progress and then keeps the lock to the end, so no new command can start.
  // The flush is needed since _Exit does not write out stdio buffers.
  std::lock_guard lock(replying);
  std::fflush(stdout);
  // The reader threads may still be blocked in their system calls; the process ends around them.
  std::_Exit(0);
}
