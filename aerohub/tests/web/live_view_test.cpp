// The live view's files served by the HTTP server ahead of the relay, and the generated airport
// file it asks for over the WebSocket.
#include <gtest/gtest.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "manager/http_manager.h"
#include "support/fake_endpoint.h"
#include "web/airport_file.h"
#include "web/live_view.h"

namespace aerohub {
namespace {

namespace asio = boost::asio;
using aerohub::testing::FakeEndpoint;
using aerohub::testing::httpRequest;
using tcp = asio::ip::tcp;

// Nothing has to listen here: the number is only written into the page and its security policy.
// The expected policy below spells it out, so change both together.
constexpr std::uint16_t kWebSocketPort = 51234;

// Binary mode keeps line ends as they are on disk. A file that cannot be opened reads as empty,
// which the caller has to check.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The plain HTTP server as the bridge runs it: the live view first, the relay for the rest.
class LiveViewServer : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system choose a free port. It must be read before the acceptor is moved into
    // the server.
    tcp::acceptor acceptor(io_, {asio::ip::make_address("127.0.0.1"), 0});
    port_ = acceptor.local_endpoint().port();
    asio::co_spawn(
        io_,
        runHttpServer(std::move(acceptor), RelayTarget{"127.0.0.1", endpoint_.port()}, nullptr, {},
                      [](const HttpRequest& req) { return web::serveLiveView(req, kWebSocketPort); }),
        asio::detached);
    // Started after co_spawn, since run() would return at once on a context without work.
    worker_ = std::thread([this] { io_.run(); });
  }
  void TearDown() override {
    // The server never finishes by itself, so the context is stopped first; the join then returns,
    // and no joinable thread is left to be destroyed, which would end the program.
    io_.stop();
    worker_.join();
  }

  // Declared before `io_` and so destroyed after it: the relay's target outlives whatever the
  // context still holds.
  FakeEndpoint endpoint_;
  asio::io_context io_;
  std::uint16_t port_ = 0;
  std::thread worker_;
};

TEST_F(LiveViewServer, ServesItsFilesAndLeavesEveryOtherRequestToTheRelay) {
  struct Case {
    std::string method, target;
    int status;        // 0: relayed
    std::string type;  // the content type served
    std::string file;  // the file of aerohub/web it serves, if any
  };
  // Only GET requests at or below /aerohub-view are the view's own. A query is ignored and an
  // unknown name gets 404, also when ".." would lead back to a real file. A longer word such as
  // /aerohub-viewer, or another method, goes to the relay.
  const std::vector<Case> cases{
      {"GET", "/aerohub-view/", 200, "text/html; charset=utf-8", "index.html"},
      {"GET", "/aerohub-view", 200, "text/html; charset=utf-8", "index.html"},
      {"GET", "/aerohub-view/?icao=KCVR", 200, "text/html; charset=utf-8", "index.html"},
      {"GET", "/aerohub-view/index.html", 200, "text/html; charset=utf-8", "index.html"},
      {"GET", "/aerohub-view/view.js", 200, "text/javascript; charset=utf-8", "view.js"},
      {"GET", "/aerohub-view/view.css", 200, "text/css; charset=utf-8", "view.css"},
      {"GET", "/aerohub-view/missing.js", 404, "text/plain; charset=utf-8", ""},
      {"GET", "/aerohub-view/../aerohub-view/view.js", 404, "text/plain; charset=utf-8", ""},
      {"GET", "/aerohub-view/web/view.js", 404, "text/plain; charset=utf-8", ""},
      {"GET", "/aerohub-viewer", 0, "", ""},
      {"GET", "/", 0, "", ""},
      {"GET", "/x/aerohub-view/", 0, "", ""},
      {"POST", "/aerohub-view/", 0, "", ""},
  };
  // Counts the requests the endpoint should have seen: a relayed one raises it by exactly one, a
  // served one leaves it alone, even when the answer is 404.
  std::size_t relayed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.target);
    auto res = httpRequest(port_, c.method, c.target, c.method == "POST" ? "x" : "");
    if (c.status == 0) {
      EXPECT_EQ(res.status, 200);
      EXPECT_EQ(res.body, endpoint_.body);
      ASSERT_EQ(endpoint_.seen().size(), ++relayed);
      EXPECT_EQ(endpoint_.seen().back().target, c.target);
      continue;
    }
    EXPECT_EQ(res.status, c.status);
    EXPECT_EQ(res.headers["Content-Type"], c.type);
    EXPECT_EQ(endpoint_.seen().size(), relayed) << "not relayed";
    if (c.file.empty()) continue;
    // The files as they are in the source tree, byte for byte, but for the page's WebSocket port.
    std::string expected = readFile(std::filesystem::path(AEROHUB_WEB_DIR) / c.file);
    // Without this, a wrong source folder would turn the comparison into one with an empty text.
    ASSERT_FALSE(expected.empty());
    if (const auto at = expected.find("@WEBSOCKET_PORT@"); at != std::string::npos) {
      // 16 is the length of the placeholder, both @ signs included; only its first occurrence is
      // replaced.
      expected.replace(at, 16, std::to_string(kWebSocketPort));
    }
    EXPECT_EQ(res.body, expected);
    EXPECT_EQ(res.headers["Content-Security-Policy"],
              "default-src 'self'; connect-src ws://127.0.0.1:51234; base-uri 'none'; form-action 'none'; "
              "frame-ancestors 'none'");
  }
}

TEST(GeneratedAirportFile, OnlyAPlainCodesJsonFileIsRead) {
  // The random suffix keeps runs at the same time, or leftovers of an earlier one, out of each
  // other's folder.
  const auto root = std::filesystem::temp_directory_path() /
                    ("aerohub-airport-file-" + std::to_string(std::random_device{}()));
  const auto folder = root / "GeneratedAirports";
  std::filesystem::create_directories(folder);
  // The temporary stream is closed at the end of the statement, so the file is complete before it
  // is read.
  std::ofstream(folder / "KCVR.json") << R"({"icaoId":"KCVR","runways":[]})";
  std::ofstream(folder / "HALF.json") << R"({"icaoId":"HA)";
  // Really exists one level above the folder, so "../outside" must fail because of the code itself
  // and not for want of a file.
  std::ofstream(root / "outside.json") << R"({"icaoId":"OUT"})";

  const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
      {"KCVR", R"({"icaoId":"KCVR","runways":[]})"},
      {"KSEA", std::nullopt},        // no such file
      {"HALF", std::nullopt},        // not JSON
      {"../outside", std::nullopt},  // another folder
      {"", std::nullopt},
      {"KCVR.json", std::nullopt},
  };
  for (const auto& [icao, expected] : cases) {
    EXPECT_EQ(web::readGeneratedAirport(folder, icao), expected) << icao;
  }
  EXPECT_EQ(web::readGeneratedAirport({}, "KCVR"), std::nullopt) << "no per-user folder";
  std::filesystem::remove_all(root);
}

TEST(GeneratedAirportFile, TheReplyCarriesTheFileAsItsPayload) {
  // The file's text goes in as a JSON object, not as a quoted string.
  EXPECT_EQ(web::airportFileMessage("KCVR", R"({"icaoId":"KCVR"})"),
            R"({"response":"AirportFile","icao":"KCVR","payload":{"icaoId":"KCVR"}})");
  // With no file the payload is an explicit null, so the key is there either way.
  EXPECT_EQ(web::airportFileMessage("KSEA", std::nullopt),
            R"({"response":"AirportFile","icao":"KSEA","payload":null})");
  // Parsed rather than compared as text: a quote or backslash left unescaped would break the
  // message.
  const auto odd = nlohmann::json::parse(web::airportFileMessage("a\"b\\c", std::nullopt));
  EXPECT_EQ(odd["icao"], "a\"b\\c") << "the code as asked, whatever it holds";
}

}  // namespace
}  // namespace aerohub
