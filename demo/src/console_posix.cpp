#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "console.h"

namespace demo {
namespace {

volatile std::sig_atomic_t gSignal = 0;

extern "C" void onSignal(int signal) {
  if (gSignal == 0) gSignal = signal;  // the stop message names the first one
}

}  // namespace

void installStopHandlers() {
  struct sigaction action {};
  action.sa_handler = onSignal;
  // Neither handler may run inside the other, or the later signal would be recorded first.
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  // The handler then reverts, so a second signal ends the demo at once.
  action.sa_flags = static_cast<int>(SA_RESETHAND);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool stopRequested() {
  return gSignal != 0;
}

std::string stopName() {
  return gSignal == SIGTERM ? "SIGTERM" : "SIGINT";
}

bool stdoutIsTerminal() {
  return ::isatty(STDOUT_FILENO) == 1;
}

void setEnvironment(const char* name, const std::string& value) {
  ::setenv(name, value.c_str(), 1);
}

}  // namespace demo
