// Control commands for tests and demos, taken from standard input, the control port or the in-process
// API: quit, exception, event, set, get, calls, clients, objects, pause, resume, step.
#ifndef SIMHOST_CONTROL_H
#define SIMHOST_CONTROL_H

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "call_log.h"
#include "simulation.h"

namespace simhost {

struct ControlContext {
  Simulation& simulation;
  CallLog& log;
  bool manualClock = false;
  std::function<void()> quit;                // ends the host
  std::function<std::size_t()> dropClients;  // resets every client connection; how many
};

// Splits a command line into words; "double quotes" keep blanks inside one word.
std::vector<std::string> splitCommand(std::string_view line);

// Runs one command on the host thread; the reply starts with "ok" or "error".
std::string runControl(ControlContext& context, std::string_view line);

// The command list, as `simhost --help` and the "help" command print it.
std::string controlHelp();

}  // namespace simhost

#endif  // SIMHOST_CONTROL_H
