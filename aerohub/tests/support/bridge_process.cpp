#include "bridge_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <fstream>
#include <random>
#include <sstream>
#include <thread>

extern char** environ;

namespace aerohub::testing {

BridgeHome::BridgeHome(std::uint16_t simPort, const std::string& name) {
  std::random_device rd;
  root = std::filesystem::temp_directory_path() /
         ("aerohub-" + name + "-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
  profile = root / "profile";
  workDir = root / "work";
  dataDir = profile / "AppData" / "LocalLow" / "Halvern" / "Corvane";
  std::filesystem::create_directories(dataDir);
  std::filesystem::create_directories(workDir);
  std::ofstream(dataDir / "config.json") << R"({"sim_port":)" << simPort << R"(,"key_bindings":[0,0,0,0,0]})";
}

BridgeHome::~BridgeHome() {
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}

std::string BridgeHome::log() const {
  std::ifstream in(logFile(), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void BridgeHome::installCertificate() const {
  static const std::filesystem::path made = [] {
    const auto dir = std::filesystem::temp_directory_path() / ("aerohub-cert-" + std::to_string(getpid()));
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

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::filesystem::path& cwd, const std::vector<std::string>& extraEnv) {
  std::vector<std::string> argvStore{program};
  argvStore.insert(argvStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argvStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The test's own settings win over inherited ones of the same name.
  auto overridden = [&extraEnv](const std::string& entry) {
    const auto name = entry.substr(0, entry.find('=') + 1);
    for (const auto& e : extraEnv) {
      if (e.rfind(name, 0) == 0) return true;
    }
    return false;
  };
  std::vector<std::string> envStore;
  for (char** e = environ; *e != nullptr; ++e) {
    if (!overridden(*e)) envStore.emplace_back(*e);
  }
  envStore.insert(envStore.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
    pid_ = -1;
    status_ = 127;  // as a shell reports a program it could not start
  }
  posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
  if (status_) return status_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) == pid_) {
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      return status_;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

std::uint16_t freePort() {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor a(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  return a.local_endpoint().port();
}

bool waitForPort(std::uint16_t port, std::chrono::milliseconds timeout) {
  return eventually(
      [port] {
        boost::asio::io_context io;
        boost::asio::ip::tcp::socket s(io);
        boost::system::error_code ec;
        s.connect({boost::asio::ip::make_address("127.0.0.1"), port}, ec);
        return !ec;
      },
      timeout);
}

}  // namespace aerohub::testing
