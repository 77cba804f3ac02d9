#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "console.h"

namespace demo {
namespace {

std::atomic<DWORD> gEvent{0};
std::atomic<bool> gStopped{false};

BOOL WINAPI onConsoleEvent(DWORD event) {
  // A second event goes on to the default handler, which ends the demo at once.
  if (gStopped.exchange(true)) return FALSE;
  gEvent = event;
  return TRUE;
}

}  // namespace

void installStopHandlers() {
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool stopRequested() {
  return gStopped;
}

std::string stopName() {
  return gEvent == CTRL_C_EVENT ? "Ctrl-C" : "Ctrl-Break";
}

bool stdoutIsTerminal() {
  return _isatty(_fileno(stdout)) != 0;
}

void setEnvironment(const char* name, const std::string& value) {
  _putenv_s(name, value.c_str());
}

}  // namespace demo
