/*
 * Turns the command line into an Options value or an exit status, using CLI11 for parsing, checks
 * and help. Defaults come from the Options members and USERPROFILE, and parsing then overwrites
 * them. What depends on several inputs is settled only after parsing. The simulator address is not
 * returned but put into the environment, so this must run before the traffic library is opened.
 */
#include "options.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include <CLI/CLI.hpp>

#include "console.h"

namespace demo {

std::variant<Options, int> parseOptions(int argc, char** argv) {
  Options options;
  if (const char* profile = std::getenv("USERPROFILE")) options.profile = profile;
  std::string sim;
  bool quick = false;
  CLI::App app{"Shows the bridge, the traffic library and the speech library at work, step by step.",
               "corvane-demo"};
  app.footer("Ends with 0 when every step worked, 1 when one failed, 130 when interrupted.");
  // The range check also guarantees that the number fits the 16-bit field.
  app.add_option("--port", options.port, "The bridge's WebSocket port (its sim_port)")
      ->required()
      ->check(CLI::Range(1, 65535));
  app.add_option("--profile", options.profile,
                 "The per-user folder the bridge writes under (default: $USERPROFILE)");
  app.add_option("--out", options.out, "Where the airport picture and the WAV file go")
      ->capture_default_str();
  app.add_option("--sim", sim,
                 "The simulator as HOST:PORT, for the traffic library (default: $SIMCONNECT_HOST)");
  // The code becomes a file name under the per-user folder.
  app.add_option("--airport", options.airport,
                 "The airport to harvest: an ICAO code of capital letters and digits")
      ->capture_default_str()
      ->check(CLI::Validator(
          [](const std::string& code) {
            const bool plain =
                !code.empty() && code.size() <= 8 && std::all_of(code.begin(), code.end(), [](char c) {
                  return std::isupper(static_cast<unsigned char>(c)) ||
                         std::isdigit(static_cast<unsigned char>(c));
                });
            return plain ? std::string() : "takes an ICAO code of capital letters and digits";
          },
          "ICAO"));
  app.add_option("--aircraft", options.aircraftTitle, "The AI aircraft to inject")->capture_default_str();
  app.add_option("--seconds", options.seconds, "How long to watch the user's aircraft")
      ->capture_default_str()
      ->check(CLI::Range(1, 3600));
  app.add_flag("--short", quick, "Watch for 3 seconds (for tests)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help also arrives as a ParseError, with status 0. exit() prints the help or the error; its
    // other codes become 2, which keeps 1 for a failed step.
    const int status = app.exit(e);
    return status == 0 ? 0 : 2;
  }
  // Applied after parsing, so --short wins over --seconds in either order.
  if (quick) options.seconds = 3;
  // Without --sim, a SIMCONNECT_HOST set by the user stays as it is.
  if (!sim.empty()) setEnvironment("SIMCONNECT_HOST", sim);
  if (options.profile.empty()) {
    std::fprintf(stderr, "corvane-demo: no per-user folder: set USERPROFILE or give --profile\n");
    return 2;
  }
  return options;
}

}  // namespace demo
