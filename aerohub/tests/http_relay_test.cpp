// The relay routes served in-process, forwarding to a recording endpoint.
#include <gtest/gtest.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include <thread>

#include "manager/http_manager.h"
#include "support/bridge_process.h"
#include "support/fake_endpoint.h"

namespace aerohub {
namespace {

namespace asio = boost::asio;
using aerohub::testing::FakeEndpoint;
using aerohub::testing::httpRequest;

// Runs the relay on a worker thread, so the test body can make blocking requests to it.
class RelayTest : public ::testing::Test {
 protected:
  // Port 0 lets the system choose, and the number must be read before the acceptor is moved away.
  // The server is spawned before run() starts, since run() returns at once when it has no work.
  void start(std::uint16_t endpointPort) {
    asio::ip::tcp::acceptor acceptor(io_, {asio::ip::make_address("127.0.0.1"), 0});
    port_ = acceptor.local_endpoint().port();
    RelayTarget target{"127.0.0.1", endpointPort};
    asio::co_spawn(io_, runHttpServer(std::move(acceptor), target, nullptr), asio::detached);
    worker_ = std::thread([this] { io_.run(); });
  }
  void TearDown() override {
    // stop() makes run() return, without which join() would wait forever. joinable() covers a test
    // that ended before start().
    io_.stop();
    if (worker_.joinable()) worker_.join();
  }
  asio::io_context io_;
  std::thread worker_;
  std::uint16_t port_ = 0;
};

// Names are compared with exact case and the first match wins. "<absent>" tells a missing header
// from an empty one.
std::string headerOf(const FakeEndpoint::Seen& s, const std::string& name) {
  for (const auto& [k, v] : s.headers) {
    if (k == name) return v;
  }
  return "<absent>";
}

TEST_F(RelayTest, GetRelaysPathAndQueryAndAnswers200) {
  FakeEndpoint endpoint;
  endpoint.status = 404;
  endpoint.body = "not here";
  start(endpoint.port());
  const auto root = httpRequest(port_, "GET", "/");
  EXPECT_EQ(root.status, 200) << "the endpoint's own status is not passed on";
  EXPECT_EQ(root.body, "not here");
  EXPECT_EQ(root.headers.at("Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(root.headers.at("Access-Control-Allow-Credentials"), "true");
  EXPECT_EQ(root.headers.count("Content-Type"), 0U);

  httpRequest(port_, "GET", "/a/b%2Fc?a=1&b=2");
  // The value holds "&", "=" and "#" in encoded form. Forwarded decoded, they would split the
  // query or cut it short.
  httpRequest(port_, "GET", "/q?x=hello%20world&y=a%26b%3Dc%23d");
  const auto seen = endpoint.seen();
  ASSERT_EQ(seen.size(), 3U);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].target, "/");
  EXPECT_EQ(headerOf(seen[0], "Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(headerOf(seen[0], "Access-Control-Allow-Credentials"), "true");
  EXPECT_EQ(seen[1].target, "/a/b%2Fc?a=1&b=2") << "the path keeps its encoding";
  // Decoded on the way in and encoded again: data stays data.
  EXPECT_EQ(seen[2].target, "/q?x=hello%20world&y=a%26b%3Dc%23d");
}

TEST_F(RelayTest, PostSendsTheBodyOrFiller) {
  FakeEndpoint endpoint;
  start(endpoint.port());
  EXPECT_EQ(httpRequest(port_, "POST", "/p", "").status, 200);
  EXPECT_EQ(httpRequest(port_, "POST", "/p?k=v", R"({"a":1})").body, "answer");
  const auto seen = endpoint.seen();
  ASSERT_EQ(seen.size(), 2U);
  EXPECT_EQ(seen[0].method, "POST");
  // An empty body is replaced by this word on its way to the endpoint.
  EXPECT_EQ(seen[0].body, "filler");
  EXPECT_EQ(headerOf(seen[0], "Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(seen[1].body, R"({"a":1})");
  EXPECT_EQ(seen[1].target, "/p?k=v");
  // Only the relay's own headers go out, in order, before the framing ones.
  std::vector<std::string> names;
  for (const auto& [k, v] : seen[1].headers) names.push_back(k);
  const std::vector<std::string> own{"Content-Type", "Access-Control-Allow-Origin",
                                     "Access-Control-Allow-Credentials"};
  // std::search needs the three names next to each other and in this order, so a foreign header
  // between them fails the test.
  auto at = std::search(names.begin(), names.end(), own.begin(), own.end());
  EXPECT_NE(at, names.end());
}

TEST_F(RelayTest, AnswersAreDecodedByTheirCharset) {
  FakeEndpoint endpoint;
  endpoint.contentType = "text/plain; charset=ISO-8859-1";
  // Byte E9 is "é" in ISO-8859-1, which UTF-8 writes as the two bytes C3 A9.
  endpoint.body = "caf\xe9";
  start(endpoint.port());
  EXPECT_EQ(httpRequest(port_, "GET", "/").body, "caf\xc3\xa9");
  endpoint.contentType = "text/plain";
  // With no charset named the text is read as UTF-8, where FF cannot occur; it becomes the
  // replacement character, EF BF BD.
  endpoint.body = "bad \xff end";
  EXPECT_EQ(httpRequest(port_, "GET", "/").body, "bad \xef\xbf\xbd end");
}

TEST_F(RelayTest, NothingListeningGives500) {
  // The port was free a moment ago and nothing is started on it, so the relay's connection is
  // refused.
  const auto closedPort = aerohub::testing::freePort();
  start(closedPort);
  for (const char* method : {"GET", "POST"}) {
    const auto r = httpRequest(port_, method, "/x");
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body,
              R"(Unhandled rejection: UnityHttpError { code: 503, message: "Endpoint not available" })");
    EXPECT_EQ(r.headers.at("Content-Type"), "text/plain; charset=utf-8");
  }
}

TEST_F(RelayTest, OtherMethodsAre405AndNotRelayed) {
  FakeEndpoint endpoint;
  start(endpoint.port());
  for (const char* method : {"PUT", "DELETE", "OPTIONS", "PATCH"}) {
    const auto r = httpRequest(port_, method, "/x");
    EXPECT_EQ(r.status, 405) << method;
    EXPECT_EQ(r.body, "HTTP method not allowed");
  }
  // The refusal has to come before any forwarding, so the endpoint must have seen no request at
  // all.
  EXPECT_TRUE(endpoint.seen().empty());
}

// Keys come out sorted, so "b=2&a=1" becomes "?a=1&b=2". The last of several equal keys wins, and
// a bare key gains an "=".
TEST(RelayQuery, DecodesAndForwards) {
  EXPECT_EQ(forwardedQuery(*parseQuery("")), "");
  EXPECT_EQ(forwardedQuery(*parseQuery("a=1")), "?a=1");
  EXPECT_EQ(forwardedQuery(*parseQuery("b=2&a=1")), "?a=1&b=2");
  EXPECT_EQ(forwardedQuery(*parseQuery("a=1&a=2")), "?a=2");
  EXPECT_EQ(forwardedQuery(*parseQuery("flag&x=")), "?flag=&x=");
  EXPECT_EQ(parseQuery("v=one+two%21")->at("v"), "one two!");
  EXPECT_FALSE(parseQuery("v=%ff%fe").has_value()) << "not text";
  // The length 6 counts a, the quote, b, the newline and the bytes 01 and FF.
  EXPECT_EQ(escapedBytes(std::string("a\"b\n\x01\xff", 6)), R"(b"a\"b\n\x01\xff")");
}

}  // namespace
}  // namespace aerohub
