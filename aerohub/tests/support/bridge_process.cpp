#include "bridge_process.h"

#include <unistd.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <fstream>
#include <random>
#include <sstream>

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
