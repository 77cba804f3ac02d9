// RunCapture on Windows: CreateProcessW with a quoted command line, one anonymous pipe for standard
// output and standard error, and a job object that holds the program and everything it starts.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "espeak_runner.h"
#include "windows_text.h"

namespace talvox {
namespace {

using Clock = std::chrono::steady_clock;

struct HandleCloser {
  void operator()(HANDLE handle) const noexcept { ::CloseHandle(handle); }
};
// Null and INVALID_HANDLE_VALUE both mean "none" here; neither is ever closed.
using UniqueHandle = std::unique_ptr<void, HandleCloser>;
UniqueHandle own(HANDLE handle) noexcept {
  return UniqueHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

DWORD millisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<DWORD>(std::clamp<std::int64_t>(left, 0, 60'000));
}

// Ends the program and whatever it started, and waits (bounded) until the program itself is gone.
void killTree(HANDLE job, HANDLE process) {
  ::TerminateJobObject(job, 1);
  ::WaitForSingleObject(process, 5000);
}

}  // namespace

std::string RunCapture(const std::vector<std::string>& argv, const CaptureLimits& limits) {
  if (argv.empty()) return {};
  const std::wstring program = widen(argv[0]);
  std::wstring commandLine = widen(windowsCommandLine(argv));

  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readRaw = nullptr;
  HANDLE writeRaw = nullptr;
  if (!::CreatePipe(&readRaw, &writeRaw, &inheritable, 0)) return {};
  UniqueHandle readEnd = own(readRaw);
  UniqueHandle writeEnd = own(writeRaw);
  if (!::SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0)) return {};
  UniqueHandle job = own(::CreateJobObjectW(nullptr, nullptr));
  if (!job) return {};

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  startup.hStdInput = nullptr;
  startup.hStdOutput = writeEnd.get();
  startup.hStdError = writeEnd.get();
  PROCESS_INFORMATION started{};
  // The program is named separately as well, so exactly that file runs: no search of the
  // application's folder or PATH, and no ".exe" appended to a name that was not found.
  // Suspended until it is in the job, so nothing it starts can escape the kill.
  if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_NO_WINDOW | CREATE_SUSPENDED, nullptr, nullptr, &startup, &started)) {
    return {};
  }
  UniqueHandle process = own(started.hProcess);
  UniqueHandle thread = own(started.hThread);
  writeEnd.reset();
  // Wine starts a Linux program detached, without a handle: it cannot be held in a job, and its
  // output would not reach the pipe anyway.
  if (!process || !::AssignProcessToJobObject(job.get(), process.get()) ||
      ::ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
    if (process) killTree(job.get(), process.get());
    return {};
  }
  thread.reset();

  // An anonymous pipe has no overlapped reads, so it is polled: a program that never closes its
  // output, or floods it, is cut off like on every platform (the caller holds the phonemizer lock).
  std::string output;
  bool abandoned = false;
  bool exited = false;
  const Clock::time_point readDeadline = Clock::now() + limits.timeout;
  char chunk[4095];
  for (;;) {
    DWORD available = 0;
    if (!::PeekNamedPipe(readEnd.get(), nullptr, 0, nullptr, &available, nullptr)) break;  // all writers gone
    if (available == 0) {
      if (Clock::now() >= readDeadline) {
        abandoned = true;
        break;
      }
      const DWORD pause = std::min<DWORD>(10, millisecondsUntil(readDeadline));
      if (exited) {
        ::Sleep(pause);  // something the program started still holds the output
      } else {
        exited = ::WaitForSingleObject(process.get(), pause) == WAIT_OBJECT_0;
      }
      continue;
    }
    DWORD n = 0;
    if (!::ReadFile(readEnd.get(), chunk, std::min<DWORD>(available, sizeof chunk), &n, nullptr) || n == 0)
      break;
    const void* nul = std::memchr(chunk, '\0', n);
    output.append(chunk,
                  nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - chunk) : n);
    if (output.size() > limits.maxOutputBytes) {
      abandoned = true;
      break;
    }
  }
  readEnd.reset();

  if (abandoned) {
    killTree(job.get(), process.get());
    return {};
  }
  if (::WaitForSingleObject(process.get(), millisecondsUntil(Clock::now() + limits.timeout)) != WAIT_OBJECT_0)
    killTree(job.get(), process.get());
  return output;
}

}  // namespace talvox
