// Stands in for the eSpeak NG program in tests of the failure paths. What it does is chosen by the
// environment variable TALVOX_FAKE_ESPEAK (the library passes its environment on):
//   ok (default)   answers --version like eSpeak NG, prints " \n həlˈoʊ \n" for a text
//   args           answers a text run with its arguments, each as "<length>:<bytes>;"
//   wrong-version  answers --version like another program
//   short          answers --version with fewer than 9 bytes
//   crash          dies by a signal at a text, having printed nothing
//   garbage        prints a megabyte of arbitrary bytes (NUL and broken UTF-8 included) at a text
//   hang           keeps its output open and never ends
//   orphan         leaves a child behind that keeps the output open, and ends at once (the child's
//                  pid goes into the file TALVOX_FAKE_PIDFILE names, if set)
//   linger         prints "ipa", closes its output and keeps running
//   flood          prints without end
//   mixed          prints "out" on standard output and "err" on standard error
//   nul            prints "ab", a NUL byte and "cd" in one write
// On Windows it reads its arguments as UTF-16 and prints them as UTF-8, as eSpeak NG's IPA is.
#if defined(_WIN32)
#include <windows.h>

#include "windows_text.h"
#else
#include <unistd.h>
#include <csignal>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

#if defined(_WIN32)
constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

void put(std::string_view s, int fd = kStandardOutput) {
  HANDLE out = ::GetStdHandle(fd == kStandardError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  while (!s.empty()) {
    DWORD n = 0;
    if (!::WriteFile(out, s.data(), static_cast<DWORD>(s.size()), &n, nullptr) || n == 0) std::_Exit(3);
    s.remove_prefix(n);
  }
}

[[noreturn]] void sleepForever() {
  for (;;) ::Sleep(INFINITE);
}

// Starts this program again in "hang" mode with the same standard handles; its process id.
unsigned long startOrphan() {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring commandLine = L"\"" + std::wstring(self) + L"\" text";
  ::SetEnvironmentVariableW(L"TALVOX_FAKE_ESPEAK", L"hang");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(self, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &started))
    std::_Exit(4);
  ::CloseHandle(started.hThread);
  ::CloseHandle(started.hProcess);
  return started.dwProcessId;
}
#else
constexpr int kStandardOutput = STDOUT_FILENO;
constexpr int kStandardError = STDERR_FILENO;

void put(std::string_view s, int fd = kStandardOutput) {
  while (!s.empty()) {
    const ssize_t n = ::write(fd, s.data(), s.size());
    if (n <= 0) std::_Exit(3);
    s.remove_prefix(static_cast<std::size_t>(n));
  }
}

[[noreturn]] void sleepForever() {
  for (;;) ::pause();
}
#endif

int run(const std::vector<std::string>& args);

}  // namespace

#if defined(_WIN32)
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(talvox::narrow(argv[i]));
  return run(args);
}
#else
int main(int argc, char** argv) {
  return run(std::vector<std::string>(argv, argv + argc));
}
#endif

namespace {

int run(const std::vector<std::string>& argv) {
  const int argc = static_cast<int>(argv.size());
  const char* chosen = std::getenv("TALVOX_FAKE_ESPEAK");
  const std::string mode = chosen != nullptr ? chosen : "ok";
  if (argc == 2 && argv[1] == "--version") {
    if (mode == "wrong-version")
      put("espeak text-to-speech: 1.48.15  Data at: /usr/share/espeak-data\n");
    else if (mode == "short")
      put("eSpeak\n");
    else
      put("eSpeak NG text-to-speech: 1.51  Data at: /usr/lib/x86_64-linux-gnu/espeak-ng-data\n");
    return 0;
  }
  if (mode == "ok") {
    put(" \n həlˈoʊ \n");
  } else if (mode == "args") {
    for (int i = 1; i < argc; ++i) put(std::to_string(argv[i].size()) + ":" + argv[i] + ";");
  } else if (mode == "crash") {
#if defined(_WIN32)
    ::TerminateProcess(::GetCurrentProcess(), 0xC0000005);
#else
    ::raise(SIGKILL);  // a signal no sanitizer in the fake intercepts and reports on the output
#endif
  } else if (mode == "garbage") {
    std::string bytes(1 << 20, '\0');
    unsigned state = 12345;
    for (char& c : bytes) {
      state = state * 1103515245 + 12345;
      c = static_cast<char>(state >> 16);
    }
    put(bytes);
  } else if (mode == "hang") {
    sleepForever();
  } else if (mode == "orphan") {
#if defined(_WIN32)
    const unsigned long child = startOrphan();
#else
    const pid_t child = ::fork();
    if (child == 0) sleepForever();
#endif
    if (const char* pidFile = std::getenv("TALVOX_FAKE_PIDFILE")) {
      if (std::FILE* f = std::fopen(pidFile, "w")) {
        std::fprintf(f, "%lu\n", static_cast<unsigned long>(child));
        std::fclose(f);
      }
    }
  } else if (mode == "linger") {
    put("ipa");
#if defined(_WIN32)
    ::CloseHandle(::GetStdHandle(STD_OUTPUT_HANDLE));
    ::CloseHandle(::GetStdHandle(STD_ERROR_HANDLE));
#else
    ::close(STDOUT_FILENO);
    ::close(STDERR_FILENO);
#endif
    sleepForever();
  } else if (mode == "flood") {
    const std::string line(4096, 'x');
    for (;;) put(line);
  } else if (mode == "mixed") {
    put("out");
    put("err", kStandardError);
  } else if (mode == "nul") {
    put(std::string_view("ab\0cd", 5));
  }
  return 0;
}

}  // namespace
