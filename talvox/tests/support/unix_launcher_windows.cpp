// A Windows program that runs the Linux program TALVOX_UNIX_PROGRAM under Wine with its own
// arguments and passes on everything it prints, so Windows tests can use the real eSpeak NG.
//
// Wine starts a Linux program detached and without a process handle, and hands it only file
// descriptors it has: not those of a Windows pipe (its output would be lost), but those of a socket.
// So the program writes into one end of a loopback connection, this launcher reads the other end
// until the program closes it by ending, and writes it all to its own standard output. A shell runs
// the program, so its standard error joins its standard output as RunCapture expects.
#include <windows.h>
#include <winsock2.h>

#include <string>
#include <vector>

#include "espeak_runner.h"
#include "windows_text.h"

namespace {

// Both ends of a loopback connection: {ours, the program's}.
bool connectedPair(SOCKET& ours, SOCKET& theirs) {
  const SOCKET listener = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  auto* any = reinterpret_cast<sockaddr*>(&address);
  if (listener == INVALID_SOCKET || ::bind(listener, any, size) != 0 || ::listen(listener, 1) != 0 ||
      ::getsockname(listener, any, &size) != 0) {
    return false;
  }
  theirs = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, 0);
  const bool connected = theirs != INVALID_SOCKET && ::connect(theirs, any, size) == 0;
  ours = connected ? ::accept(listener, nullptr, nullptr) : INVALID_SOCKET;
  ::closesocket(listener);
  return ours != INVALID_SOCKET;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  WSADATA data;
  if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) return 2;
  SOCKET ours = INVALID_SOCKET;
  SOCKET theirs = INVALID_SOCKET;
  if (!connectedPair(ours, theirs)) return 2;

  // Wine splits the command line by the Windows rules into the Linux program's argument vector.
  std::vector<std::string> args{"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", TALVOX_UNIX_PROGRAM};
  for (int i = 1; i < argc; ++i) args.push_back(talvox::narrow(argv[i]));
  std::wstring commandLine = talvox::widen(talvox::windowsCommandLine(args));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = reinterpret_cast<HANDLE>(theirs);
  startup.hStdError = reinterpret_cast<HANDLE>(theirs);
  PROCESS_INFORMATION started{};
  // Z: is the Linux root folder in every Wine prefix.
  if (!::CreateProcessW(L"Z:\\bin\\sh", commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &started)) {
    return 2;
  }
  ::closesocket(theirs);

  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  char chunk[4096];
  for (;;) {
    const int n = ::recv(ours, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    DWORD written = 0;
    ::WriteFile(out, chunk, static_cast<DWORD>(n), &written, nullptr);
  }
  ::closesocket(ours);
  return 0;
}
