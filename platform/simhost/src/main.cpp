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

#include "SimConnect.h"
#include "airport_generator.h"
#include "control.h"
#include "simhost/sim_host.h"

namespace {

const char* kUsage = R"(Usage: simhost [options]
The simulator stand-in: serves SimConnect clients (aerohub, Skyherd) on a loopback port, flies the user's
aircraft through a scenario, keeps AI objects and answers data, facility and livery requests.

Options:
  --port N                 port to serve on (default 50301, the client library's default; 0 = any free)
  --bind ADDRESS           loopback address to serve on (default 127.0.0.1; only loopback is accepted)
  --data DIR               data folder: simobjects.json, scenario.json, airports/ (default: the installed
                           data, or $SIMHOST_DATA)
  --scenario FILE          scenario file (default DIR/scenario.json)
  --airports DIR           another folder of airport files (repeatable)
  --synthetic-airport ICAO:PATHS
                           also serve a generated airport with that many taxi paths (repeatable)
  --frame-rate HZ          visual frames per second (default 30)
  --manual-clock           frames advance only on the "step" command
  --control-port N         also take control commands on this loopback port (0 = any free)
  --livery-parts N         livery-list entries per message (default 10)
  --log-calls              print every call received on standard output
  --generate-airport ICAO:PATHS --out FILE
                           write a generated airport file and exit
  --help                   this text

Clients find the host through SIMCONNECT_HOST="127.0.0.1:PORT" (default 127.0.0.1:50301).
When ready, simhost prints "simhost ready on 127.0.0.1:PORT" (and "control on 127.0.0.1:N").
Standard input takes one control command per line; end of input leaves the host running.

)";

bool parseIcaoPaths(const std::string& text, std::string& icao, std::size_t& paths) {
  auto colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  icao = text.substr(0, colon);
  try {
    std::size_t used = 0;
    paths = std::stoul(text.substr(colon + 1), &used);
    return used == text.size() - colon - 1 && paths > 0 && paths <= 1'000'000;
  } catch (const std::exception&) {
    return false;
  }
}

std::uint16_t parsePort(const std::string& text) {
  std::size_t used = 0;
  const unsigned long value = std::stoul(text, &used);
  if (used != text.size() || value > 65535) throw std::invalid_argument("port");
  return static_cast<std::uint16_t>(value);
}

}  // namespace

int main(int argc, char** argv) {
  simhost::HostOptions options;
  options.port = SIMCONNECT_DEFAULT_PORT;
  std::string generate;
  std::string out;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      auto value = [&]() -> std::string {
        if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
        return argv[++i];
      };
      if (arg == "--help" || arg == "-h") {
        std::cout << kUsage << simhost::controlHelp() << "\n";
        return 0;
      } else if (arg == "--port") {
        options.port = parsePort(value());
      } else if (arg == "--bind") {
        options.bindAddress = value();
      } else if (arg == "--data") {
        options.dataDir = value();
      } else if (arg == "--scenario") {
        options.scenarioFile = value();
      } else if (arg == "--airports") {
        options.airportDirs.emplace_back(value());
      } else if (arg == "--synthetic-airport") {
        std::string icao;
        std::size_t paths = 0;
        if (!parseIcaoPaths(value(), icao, paths))
          throw std::invalid_argument("--synthetic-airport ICAO:PATHS");
        options.syntheticAirports.emplace_back(icao, paths);
      } else if (arg == "--frame-rate") {
        options.frameRate = std::stod(value());
      } else if (arg == "--manual-clock") {
        options.manualClock = true;
      } else if (arg == "--control-port") {
        options.controlPort = parsePort(value());
      } else if (arg == "--livery-parts") {
        options.liveryEntriesPerMessage = static_cast<std::uint32_t>(std::stoul(value()));
      } else if (arg == "--log-calls") {
        options.logCallsToStdout = true;
      } else if (arg == "--generate-airport") {
        generate = value();
      } else if (arg == "--out") {
        out = value();
      } else {
        throw std::invalid_argument("unknown option " + arg + " (see --help)");
      }
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "simhost: %s\n", error.what());
    return 2;
  }

  if (!generate.empty()) {
    std::string icao;
    std::size_t paths = 0;
    if (!parseIcaoPaths(generate, icao, paths) || out.empty()) {
      std::fprintf(stderr, "simhost: --generate-airport ICAO:PATHS --out FILE\n");
      return 2;
    }
    std::ofstream file(out);
    file << simhost::airportToJson(simhost::generateAirport(icao, paths)).dump(1) << "\n";
    if (!file) {
      std::fprintf(stderr, "simhost: cannot write %s\n", out.c_str());
      return 1;
    }
    return 0;
  }

  // Termination signals are taken by one thread, so the host quits cleanly instead of dying mid-write.
  sigset_t signals;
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
  std::fflush(stdout);

  // Held while a command runs and its reply is printed, so the process never ends half-way through one.
  static std::mutex replying;
  std::thread([&host] {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (line.empty()) continue;
      std::lock_guard lock(replying);
      const std::string reply = host->command(line);
      std::printf("%s\n", reply.c_str());
      std::fflush(stdout);
      if (!host->running()) return;
    }
  }).detach();
  std::thread([&host, signals] {
    int received = 0;
    sigwait(&signals, &received);
    host->quit();
  }).detach();

  while (!host->waitUntilQuit(std::chrono::seconds(1))) {
  }
  std::lock_guard lock(replying);
  std::fflush(stdout);
  // The reader threads may still be blocked in their system calls; the process ends around them.
  std::_Exit(0);
}
