#pragma once

#include <string>

namespace demo {

// What differs between the platforms for the demo client: how the user asks it to stop, whether its
// output is a terminal, and how it names the simulator to the traffic library.

// The first Ctrl-C (or SIGTERM on Linux) asks for a clean stop; a second one ends the demo at once.
void installStopHandlers();
bool stopRequested();
// How the stop was asked for, for the closing line: "SIGINT", "SIGTERM" or "Ctrl-C".
std::string stopName();

bool stdoutIsTerminal();

// Sets an environment variable of this process, which the libraries it loads then read.
void setEnvironment(const char* name, const std::string& value);

}  // namespace demo
