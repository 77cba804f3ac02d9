// aerohub: the bridge between the simulator and the client application.
#include <CLI/CLI.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "config/configuration.h"
#include "config/fatal.h"
#include "config/logger.h"
#include "handlers.h"
#include "manager/http_manager.h"
#include "manager/microphone_monitor.h"
#include "manager/shared_state.h"
#include "manager/sim_collector.h"
#include "manager/util_monitor.h"
#include "sim_types/airport_output.h"
#include "sim_types/airport_replay.h"
#include "system/listener.h"
#include "system/user_profile.h"
#include "web/airport_file.h"
#include "web/live_view.h"
#include "ws.h"

namespace {
constexpr const char* kLogModule = "aerohub";
// The tree's VERSION file, through the build.
constexpr const char* kVersion = CORVANE_VERSION;
constexpr std::uint16_t kHttpsPort = 57699;
constexpr std::uint16_t kHttpPort = 57698;

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using namespace aerohub;

// Before the logger and the fatal-error handler exist, a failed start can only say why and stop.
[[noreturn]] void abortStart(const std::string& message) {
  std::cerr << message << std::endl;
  std::exit(1);
}

struct CommandLine {
  // The words that are not options, in order; exactly two select an editor-output mode.
  std::vector<std::string> words;
  std::optional<std::chrono::seconds> waitForSimulator;
};

// The one option is ours; every other word keeps the meaning it always had, even one that looks
// like an option.
CommandLine readCommandLine(int argc, char** argv) {
  CLI::App app{"aerohub"};
  app.set_help_flag();
  app.allow_extras();
  std::optional<unsigned> seconds;
  app.add_option("--wait-for-simulator", seconds,
                 "keep trying to reach the simulator every SECONDS, and wait for it again when it quits")
      ->check(CLI::Range(1U, 3600U));
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    abortStart("invalid command line: " + std::string(e.what()));
  }
  CommandLine line;
  line.words = app.remaining();
  if (seconds) line.waitForSimulator = std::chrono::seconds(*seconds);
  return line;
}

tcp::endpoint loopback(std::uint16_t port) {
  return {asio::ip::make_address_v4("127.0.0.1"), port};
}

bool portFree(asio::io_context& io, std::uint16_t port) {
  tcp::acceptor probe(io);
  return !listenExclusively(probe, loopback(port));
}

// Binding happens when a server starts running; failing to bind ends the bridge.
tcp::acceptor bindOrDie(asio::io_context& io, std::uint16_t port, const char* server) {
  tcp::acceptor acceptor(io);
  if (const auto ec = listenExclusively(acceptor, loopback(port)))
    fatalError(server, "cannot bind 127.0.0.1:" + std::to_string(port) + ": " + ec.message());
  return acceptor;
}

// The bridge's parts, built once by main and shared by the workers and the servers until the
// process ends (through endProcess, which tears nothing down under a running thread).
struct Bridge {
  BridgeState state;
  std::shared_ptr<ClientRegistry> registry;
  HandlerContext handlers;
};

// The three worker threads, each detached as soon as it runs.
void startWorkers(Bridge& bridge, const CollectorOptions& collector, const std::filesystem::path& configPath,
                  const Configuration& config) {
  std::thread([&bridge, collector] {
    runSimCollector(bridge.registry, bridge.state, collector, 1);
  }).detach();
  std::thread([&bridge] { RunCommandMonitor(bridge.state.commandRelay); }).detach();
  std::thread([&bridge, configPath, keys = config.key_bindings] {
    RunMicrophoneMonitor(configPath, keys, bridge.registry, bridge.state);
  }).detach();
}

// The WebSocket server, and the two relay servers when their ports were free. The certificate is
// loaded once the WebSocket port is bound; the TLS context lives as long as the process.
void startServers(asio::io_context& io, Bridge& bridge, std::uint16_t simPort, bool relayEnabled,
                  const std::string& certPath, const std::string& keyPath) {
  asio::co_spawn(io, runWsServer(bindOrDie(io, simPort, "websocket server"), bridge.handlers),
                 asio::detached);
  if (!relayEnabled) return;
  static asio::ssl::context tls(asio::ssl::context::tls_server);
  boost::system::error_code ec;
  tls.use_certificate_chain_file(certPath, ec);
  if (ec) fatalError("https server", "cannot load certificate " + certPath + ": " + ec.message());
  tls.use_private_key_file(keyPath, asio::ssl::context::pem, ec);
  if (ec) fatalError("https server", "cannot load private key " + keyPath + ": " + ec.message());
  asio::co_spawn(io, runHttpServer(bindOrDie(io, kHttpsPort, "https server"), RelayTarget{}, &tls),
                 asio::detached);
  // The live view is a page of the plain server only: a page over HTTPS could not open the
  // WebSocket, which is plain.
  asio::co_spawn(
      io,
      runHttpServer(bindOrDie(io, kHttpPort, "http server"), RelayTarget{}, nullptr, {},
                    [simPort](const HttpRequest& req) { return web::serveLiveView(req, simPort); }),
      asio::detached);
}

}  // namespace

// An exception that escapes ends the process through std::terminate: the fatal-error handler once
// it is installed, an abnormal end before.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
  // One runtime worker per processor.
  const unsigned workers = std::max(1U, std::thread::hardware_concurrency());
  std::unique_ptr<asio::io_context> io;
  try {
    io = std::make_unique<asio::io_context>(static_cast<int>(workers));
  } catch (const std::exception&) {
    abortStart("Failed building the Runtime");
  }

  const std::string certPath = "./server.crt";
  const std::string keyPath = "./server.key";
  const auto profile = userProfileFolder();
  if (!profile) {
    abortStart("Unable to read user profile, cannot create required config or log file, cannot continue");
  }
  const std::filesystem::path dataFolder = dataFolderUnder(*profile);
  const std::filesystem::path configPath = dataFolder / "config.json";
  const std::filesystem::path logPath = dataFolder / "corvane.log";

  // Every run starts with a fresh log.
  std::error_code ignored;
  std::filesystem::remove(logPath, ignored);
  if (auto opened = openLogger(logPath); !opened)
    abortStart("cannot open the log: " + opened.error().message());

  // Editor-output mode: an optional word on the command line asks for the editor copies of the
  // generated files; where generated airports go is fixed here, once, for every assembly.
  static Bridge bridge;
  AirportOutput airportOutput = AirportOutput::inDataFolder(dataFolder);
  const CommandLine commandLine = readCommandLine(argc, argv);
  if (commandLine.words.size() == 2) {
    if (commandLine.words[1] == "traffic") {
      airportOutput.trafficEditorOutput = true;
    } else {
      airportOutput.airportEditorOutput = true;
    }
  }

  const auto config = loadConfiguration(configPath);
  if (!config) abortStart("invalid configuration " + configPath.string() + ": " + config.error());
  bridge.registry = std::make_shared<ClientRegistry>();
  installFatalErrorHandler();

  AH_INFO("----  Running aerohub version: {} ----", kVersion);

  // The relay servers run only when both of their ports are free.
  const bool httpsFree = portFree(*io, kHttpsPort);
  const bool httpFree = portFree(*io, kHttpPort);
  const bool relayEnabled = httpsFree && httpFree;
  if (!relayEnabled) {
    AH_WARN(
        "One or both of the server addresses are not availble - unable to start both http and https servers");
  } else {
    AH_INFO("Creating the https sever");
    AH_INFO("Done creating the https server, creating the http server");
    AH_INFO("Done creating the http server");
  }

  bridge.handlers.registry = bridge.registry;
  bridge.handlers.state = &bridge.state;
  bridge.handlers.hooks.replayAirport = [airportOutput](const std::string& icao) {
    return replayAirportDump(icao, airportOutput);
  };
  bridge.handlers.hooks.replayTraffic = [airportOutput](const std::string& icao) {
    return replayTrafficDump(icao, airportOutput);
  };
  bridge.handlers.hooks.airportFile = [folder = airportOutput.generatedAirports](const std::string& icao) {
    return web::readGeneratedAirport(folder, icao);
  };

  startWorkers(bridge, CollectorOptions{airportOutput, commandLine.waitForSimulator}, configPath,
               config.value());

  const std::uint16_t simPort = config.value().sim_port;
  AH_INFO("Starting server version: '{}', at: 127.0.0.1:{}", kVersion, simPort);
  startServers(*io, bridge, simPort, relayEnabled, certPath, keyPath);

  std::vector<std::thread> pool;
  for (unsigned i = 1; i < workers; ++i) pool.emplace_back([&io] { io->run(); });
  io->run();
  for (auto& t : pool) t.join();

  // Every server has finished.
  endProcess(0);
}
