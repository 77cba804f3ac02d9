#include "load_options.h"

#include <CLI/CLI.hpp>

#include <cmath>

namespace aerohub::load {
namespace {

// CLI11's ranges let NaN through; a run length or a rate must be a real number.
CLI::Validator finiteIn(double low, double high) {
  return {
      [low, high](std::string& text) -> std::string {
        double value = 0;
        if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value) || value < low || value > high) {
          return "value " + text + " is not a number from " + std::to_string(low) + " to " +
                 std::to_string(high);
        }
        return {};
      },
      "NUMBER in [" + std::to_string(low) + " - " + std::to_string(high) + "]"};
}

}  // namespace

ParsedCommandLine parseOptions(int argc, const char* const* argv, const std::string& programDir) {
  LoadOptions o;
  o.aerohubPath = programDir + "/aerohub";
  o.simhostPath = programDir + "/simhost";
  double durationSeconds = 60;
  int aiIntervalMs = 250;
  int commandIntervalMs = 0;
  int wsPort = 0;
  int bridgePid = 0;
  std::string simAddress;

  CLI::App app(
      "Loads the bridge with WebSocket clients polling \"GetData\" while the simulator stand-in streams and\n"
      "AI-aircraft data is pushed to every client, then reports throughput, latency, the bridge's memory "
      "and\n"
      "whether every reply and push arrived. Exits 0 only when nothing was missing and no client was "
      "dropped.",
      "aerohub_load");
  app.option_defaults()->always_capture_default();
  app.add_option("--clients", o.clients, "WebSocket clients")->check(CLI::Range(1, 100000));
  app.add_option("--duration", durationSeconds, "length of the polling run in seconds (fractions allowed)")
      ->check(finiteIn(0.001, 86400));
  app.add_option("--rate", o.rate, "\"GetData\" per client and second; 0 polls in a closed loop")
      ->check(finiteIn(0, 100000));
  app.add_option("--threads", o.threads, "client threads")->check(CLI::Range(1, 64));
  app.add_option("--ai-objects", o.aiObjects,
                 "AI aircraft injected into the simulator; 0 asks for object 0, the user's aircraft")
      ->check(CLI::Range(0, 100));
  app.add_option("--ai-interval", aiIntervalMs, "milliseconds between \"RequestAIInfoData:\" requests")
      ->check(CLI::Range(10, 60000));
  app.add_option("--command-interval", commandIntervalMs,
                 "milliseconds between relayed \"command\" texts from one more client; 0 relays none")
      ->check(CLI::Range(0, 60000));
  app.add_option("--aerohub", o.aerohubPath, "the bridge program");
  app.add_option("--simhost", o.simhostPath, "the simulator stand-in");
  auto* port = app.add_option("--ws-port", wsPort,
                              "use a bridge already serving on 127.0.0.1:PORT instead of "
                              "starting one")
                   ->check(CLI::Range(1, 65535))
                   ->capture_default_str();
  port->default_str("");
  app.add_option("--bridge-pid", bridgePid, "that bridge's process, for its memory figures")
      ->check(CLI::PositiveNumber)
      ->needs(port)
      ->default_str("");
  app.add_option("--sim", simAddress, "that bridge's simulator (127.0.0.1:PORT), for injecting AI aircraft")
      ->needs(port)
      ->default_str("");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return {std::nullopt, app.help(), 0};
  } catch (const CLI::ParseError& e) {
    return {std::nullopt, "aerohub_load: " + std::string(e.what()) + "\nRun with --help for the options.\n",
            2};
  }
  o.duration = std::chrono::milliseconds(static_cast<long long>(durationSeconds * 1000));
  o.aiInterval = std::chrono::milliseconds(aiIntervalMs);
  o.commandInterval = std::chrono::milliseconds(commandIntervalMs);
  if (app.count("--ws-port") > 0) o.wsPort = static_cast<std::uint16_t>(wsPort);
  if (app.count("--bridge-pid") > 0) o.bridgePid = bridgePid;
  if (app.count("--sim") > 0) o.simAddress = simAddress;
  return {o, {}, 0};
}

}  // namespace aerohub::load
