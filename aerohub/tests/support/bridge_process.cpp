/*
 * Prepares the folders, certificate and command line for one bridge process and starts it, either
 * directly or through a runner that gets the Windows program as its first argument. bridgeProgram
 * picks the variant from environment variables, BridgeHome lays out the folders and writes the
 * configuration for it, and startBridge joins the two into a ChildProcess. The home must exist
 * before the start and outlive the process, because its destructor deletes the folders the process
 * works in.
 */
#include "bridge_process.h"

#include <pwd.h>
#include <unistd.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace aerohub::testing {

namespace {
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}
}  // namespace

BridgeProgram bridgeProgram(const std::string& linuxProgram) {
  const std::string windowsProgram = environment("AEROHUB_BRIDGE_PROGRAM");
  // An unset variable and an empty one look the same here, and both select the native program
  // without a fixed profile.
  if (windowsProgram.empty()) return {linuxProgram, {}, std::nullopt};
  // Wine's per-user folder: its drive C, "users", the Linux user's name.
  const passwd* user = ::getpwuid(::getuid());
  // getpwuid gives null when the user id has no account entry, as can happen in a container; USER
  // then supplies the folder name.
  const std::string name = user != nullptr ? user->pw_name : environment("USER");
  return {environment("AEROHUB_BRIDGE_RUNNER"),
          {windowsProgram},
          std::filesystem::path(environment("AEROHUB_BRIDGE_WINEPREFIX")) / "drive_c" / "users" / name};
}

BridgeHome::BridgeHome(std::uint16_t simPort, const std::string& name, const BridgeProgram& program) {
  std::random_device rd;
  // The process id separates test programs running side by side, and the random number separates
  // homes of the same name within one process.
  root = std::filesystem::temp_directory_path() /
         ("aerohub-" + name + "-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
  fixedProfile = program.fixedProfile;
  // Without a fixed profile the folder lies below root and goes away with it. A fixed one lies
  // elsewhere, so its dataDir needs its own removal in the constructor and the destructor.
  profile = fixedProfile.value_or(root / "profile");
  workDir = root / "work";
  dataDir = profile / "AppData" / "LocalLow" / "Halvern" / "Corvane";
  // A shared per-user folder starts each bridge without an earlier one's files.
  if (fixedProfile) std::filesystem::remove_all(dataDir);
  std::filesystem::create_directories(dataDir);
  std::filesystem::create_directories(workDir);
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // bridge can read it. With simPort 5000 it begins {"sim_port":5000.
  std::ofstream(dataDir / "config.json") << R"({"sim_port":)" << simPort << R"(,"key_bindings":[0,0,0,0,0]})";
}

BridgeHome::~BridgeHome() {
  // The error_code overloads keep a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  if (fixedProfile) std::filesystem::remove_all(dataDir, ec);
}

std::unique_ptr<ChildProcess> startBridge(const BridgeProgram& program, const BridgeHome& home,
                                          const std::vector<std::string>& args,
                                          std::vector<std::string> env) {
  // Under a runner the leading argument is the Windows program, so it has to precede the bridge's
  // own arguments.
  std::vector<std::string> argv = program.leadingArgs;
  argv.insert(argv.end(), args.begin(), args.end());
  env.push_back("USERPROFILE=" + home.profile.string());
  return std::make_unique<ChildProcess>(program.program, argv, home.workDir, env);
}

std::string BridgeHome::log() const {
  std::ifstream in(logFile(), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void BridgeHome::installCertificate() const {
  // The key pair is made once per test process, on the first call; later calls just copy it. If
  // openssl produced no files, copy_file throws.
  static const std::filesystem::path made = [] {
    auto dir = std::filesystem::temp_directory_path() / ("aerohub-cert-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    ChildProcess openssl(
        "/usr/bin/openssl",
        {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
         "server.key", "-out", "server.crt", "-days", "2", "-subj", "/CN=localhost"},
        dir, {});
    openssl.wait(std::chrono::seconds(60));
    return dir;
  }();
  std::filesystem::copy_file(made / "server.crt", workDir / "server.crt",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(made / "server.key", workDir / "server.key",
                             std::filesystem::copy_options::overwrite_existing);
}

std::uint16_t freePort() {
  boost::asio::io_context io;
  // Port 0 lets the system choose. The acceptor closes on return, so the number is free but not
  // reserved for the caller.
  boost::asio::ip::tcp::acceptor a(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  return a.local_endpoint().port();
}

bool waitForPort(std::uint16_t port, std::chrono::milliseconds timeout) {
  return eventually(
      [port] {
        // Each attempt gets a new socket, so a refused connect leaves no state behind for the next
        // one.
        boost::asio::io_context io;
        boost::asio::ip::tcp::socket s(io);
        boost::system::error_code ec;
        s.connect({boost::asio::ip::make_address("127.0.0.1"), port}, ec);
        return !ec;
      },
      timeout);
}

}  // namespace aerohub::testing
