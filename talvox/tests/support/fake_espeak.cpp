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
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void put(std::string_view s, int fd = STDOUT_FILENO) {
  while (!s.empty()) {
    const ssize_t n = ::write(fd, s.data(), s.size());
    if (n <= 0) std::_Exit(3);
    s.remove_prefix(static_cast<std::size_t>(n));
  }
}

[[noreturn]] void sleepForever() {
  for (;;) ::pause();
}

}  // namespace

int main(int argc, char** argv) {
  const char* chosen = std::getenv("TALVOX_FAKE_ESPEAK");
  const std::string mode = chosen != nullptr ? chosen : "ok";
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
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
    for (int i = 1; i < argc; ++i) put(std::to_string(std::strlen(argv[i])) + ":" + argv[i] + ";");
  } else if (mode == "crash") {
    ::raise(SIGKILL);  // a signal no sanitizer in the fake intercepts and reports on the output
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
    const pid_t child = ::fork();
    if (child == 0) sleepForever();
    if (const char* pidFile = std::getenv("TALVOX_FAKE_PIDFILE")) {
      if (std::FILE* f = std::fopen(pidFile, "w")) {
        std::fprintf(f, "%d\n", static_cast<int>(child));
        std::fclose(f);
      }
    }
  } else if (mode == "linger") {
    put("ipa");
    ::close(STDOUT_FILENO);
    ::close(STDERR_FILENO);
    sleepForever();
  } else if (mode == "flood") {
    const std::string line(4096, 'x');
    for (;;) put(line);
  } else if (mode == "mixed") {
    put("out");
    put("err", STDERR_FILENO);
  } else if (mode == "nul") {
    put(std::string_view("ab\0cd", 5));
  }
  return 0;
}
