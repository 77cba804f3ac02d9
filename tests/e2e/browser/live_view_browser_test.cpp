// The bridge's live view in a real browser: Debian's chromium, headless, opens the page the bridge
// serves, against the real bridge and the simulator stand-in, with keys pressed on a virtual display.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "headless_browser.h"
#include "support/sim_and_bridge.h"
#include "support/sim_host_helpers.h"
#include "support/ws_test_client.h"
#include "xvfb_server.h"

namespace aerohub {
namespace {

using corvane::testing::HeadlessBrowser;
using nlohmann::json;
using testing::ChildProcess;
using testing::eventually;
using testing::SimAndBridge;
using testing::TrafficClient;
using testing::WsTestClient;
using testing::XvfbServer;
using namespace std::chrono_literals;

const std::string kPage = "http://127.0.0.1:57698/aerohub-view/";

// Virtual-key codes as the client application writes them.
constexpr int kKeyA = 0x41;
constexpr int kF5 = 0x74;

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LiveViewInBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    // Children inherit the display this way; an added entry would lose to one already set.
    ::setenv("DISPLAY", xvfb_.display().c_str(), 1);
    if (program_.underWine()) {
      ASSERT_NO_FATAL_FAILURE(focusWineWindow());
    }
    rig_ = std::make_unique<SimAndBridge>("live-view", true, std::vector<std::string>{},
                                          std::vector<std::string>{}, program_);
    ASSERT_TRUE(testing::waitForPort(57698, 20s)) << "the bridge's HTTP server did not start";
    browser_ = std::make_unique<HeadlessBrowser>(
        CORVANE_CHROMIUM, rig_->home().root / "browser",
        std::vector<std::string>{"foreign.example", "127.0.0.1.foreign.example"});
    ASSERT_TRUE(browser_->started()) << "chromium did not start";
    session_ = browser_->openPage();
    ASSERT_FALSE(session_.empty()) << browser_->lastError();
  }

  void TearDown() override {
    browser_.reset();
    if (rig_ && HasFailure()) std::cerr << "bridge log:\n" << rig_->home().log() << "\n";
    rig_.reset();
    keyWindow_.reset();
    // Nothing of the Wine session may outlive its display.
    if (program_.underWine()) endWineSession();
  }

  // The session then starts afresh with this test's display when the next program starts.
  void endWineSession() {
    ChildProcess end(program_.program, {"--end-session"}, std::filesystem::temp_directory_path(), {});
    EXPECT_EQ(end.wait(30s), 0);
  }

  // Wine hears the display's keys through a focused window of its own.
  void focusWineWindow() {
    endWineSession();
    const char* keyWindow = std::getenv("AEROHUB_BRIDGE_KEY_WINDOW");
    ASSERT_NE(keyWindow, nullptr) << "AEROHUB_BRIDGE_KEY_WINDOW names the Windows key window program";
    keyWindow_ =
        std::make_unique<ChildProcess>(program_.program, std::vector<std::string>{keyWindow},
                                       std::filesystem::temp_directory_path(), std::vector<std::string>{});
    xdotool({"search", "--sync", "--name", "^aerohub key window$", "windowfocus", "--sync"});
  }

  // One xdotool run, to its end.
  static void xdotool(const std::vector<std::string>& script) {
    ChildProcess run(AEROHUB_XDOTOOL, script, std::filesystem::temp_directory_path(),
                     std::vector<std::string>{});
    EXPECT_EQ(run.wait(30s), 0);
  }

  // Evaluates `expression` in the page until it gives `expected`; the last value it gave.
  json pageUntil(const std::string& expression, const json& expected,
                 std::chrono::milliseconds timeout = 20s) {
    json last;
    eventually(
        [&] {
          last = browser_->evaluate(session_, expression).value_or(json());
          return last == expected;
        },
        timeout);
    return last;
  }

  std::string text(const std::string& id) {
    return browser_->evaluate(session_, "document.getElementById('" + id + "').textContent")
        .value_or(json(""))
        .get<std::string>();
  }

  // The bridge's newest sample, asked for as the client application does (pushes skipped).
  static json bridgeSample(WsTestClient& client) {
    client.send("GetData");
    for (int i = 0; i < 20; ++i) {
      const auto reply = client.receive(5s);
      if (!reply) break;
      json message = json::parse(*reply, nullptr, false);
      if (message.is_object() && message.value("response", "") == "OwnselfData") return message["payload"];
    }
    return {};
  }

  XvfbServer xvfb_;
  const testing::BridgeProgram program_ = testing::bridgeProgram(AEROHUB_EXECUTABLE);
  std::unique_ptr<ChildProcess> keyWindow_;
  std::unique_ptr<SimAndBridge> rig_;
  std::unique_ptr<HeadlessBrowser> browser_;
  std::string session_;
};

TEST_F(LiveViewInBrowser, ShowsTheAircraftTheAirportTheTrafficTheKeysAndTheRelay) {
  // Keys bound the way the client application binds them: A talks, F5 is the first hotkey.
  std::ofstream(rig_->home().dataDir / "config.json")
      << R"({"sim_port":)" << rig_->wsPort() << R"(,"key_bindings":[)" << kKeyA << ",0," << kF5 << ",0,0]}";
  WsTestClient client;
  ASSERT_TRUE(client.connect(rig_->wsPort()));
  client.send("KeyBindReload");
  client.send("ping");
  ASSERT_EQ(client.receive(10s), "pong");

  ASSERT_TRUE(browser_->navigate(session_, kPage)) << browser_->lastError();
  EXPECT_EQ(pageUntil("document.getElementById('bridge-state').dataset.state", "open"), "open");

  const std::string altitude = "parseFloat(document.getElementById('altitude').textContent)";
  ASSERT_TRUE(eventually(
      [&] {
        return rig_->control("step 30").rfind("ok", 0) == 0 &&
               browser_->evaluate(session_, altitude).value_or(json()).is_number();
      },
      20s))
      << "no altitude shown";
  // The harvest button asks for the airport as a client does; the drawing is of the file written.
  ASSERT_TRUE(browser_->evaluate(session_,
                                 "document.getElementById('airport-icao').value = 'KCVR';"
                                 "document.getElementById('airport-form').requestSubmit(); true"));
  EXPECT_EQ(pageUntil("document.getElementById('airport-state').dataset.state", "drawn", 60s), "drawn")
      << text("airport-state");
  const json file = json::parse(readFile(rig_->home().dataDir / "GeneratedAirports" / "KCVR.json"));
  std::set<std::string> runwayEnds;
  for (const auto& end : file["runways"]) runwayEnds.insert(end["runwayIdentifier"].get<std::string>());
  std::set<std::string> taxiways;
  for (const auto& point : file["rawTaxiPoints"]) {
    for (const auto& link : point["connections"]) {
      if (!link["isGate"].get<bool>() && !link["icao"].get<std::string>().empty())
        taxiways.insert(link["icao"].get<std::string>());
    }
  }
  ASSERT_FALSE(runwayEnds.empty());
  ASSERT_FALSE(taxiways.empty());
  const auto drawn = [&](const std::string& selector) {
    const json texts = browser_
                           ->evaluate(session_, "[...document.querySelectorAll('" + selector +
                                                    "')].map((e) => e.textContent)")
                           .value_or(json::array());
    return texts.get<std::set<std::string>>();
  };
  EXPECT_EQ(drawn("#map text.runway-name"), runwayEnds);
  EXPECT_EQ(drawn("#map text.taxi-name"), taxiways);
  EXPECT_EQ(browser_->evaluate(session_, "document.querySelectorAll('#map circle.gate').length"),
            json(file["gates"].size()));
  EXPECT_EQ(browser_->evaluate(session_, "document.querySelectorAll('#map-traffic g.own').length"), json(1))
      << "the user's aircraft over its airport";

  // The stand-in flies the aircraft away; the page follows it once a second.
  const double first = browser_->evaluate(session_, altitude).value_or(json(0.0)).get<double>();
  EXPECT_TRUE(eventually(
      [&] {
        rig_->control("step 300");
        std::this_thread::sleep_for(300ms);
        const auto now = browser_->evaluate(session_, altitude).value_or(json(first));
        return now.is_number() && std::abs(now.get<double>() - first) >= 1.0;
      },
      60s))
      << "the altitude stayed at " << first;
  EXPECT_EQ(pageUntil("document.getElementById('sim-state').dataset.state", "sampling"), "sampling");
  // With the clock still, the page shows what the bridge answers.
  const json sample = bridgeSample(client);
  ASSERT_TRUE(sample.contains("altitude"));
  const std::string shown = std::to_string(static_cast<long>(std::lround(sample["altitude"].get<double>())));
  EXPECT_EQ(pageUntil("document.getElementById('altitude').textContent", shown + " ft", 5s), shown + " ft");
  EXPECT_EQ(text("on-ground"), sample["sim_on_ground"].get<bool>() ? "yes" : "no");

  // An AI aircraft another client asks about is pushed to the page too, which then follows it
  // itself while it lives and shows it removed once the simulator no longer answers for it.
  auto traffic = std::make_unique<TrafficClient>(rig_->address());
  const auto aiId = traffic->createAircraft(42.6101, -88.4302, 1500, 93);
  ASSERT_TRUE(aiId);
  client.send("RequestAIInfoData:" + std::to_string(*aiId));
  const std::string item =
      "document.querySelector('#ai-list li[data-object-id=\"" + std::to_string(*aiId) + "\"]')";
  const std::string itemState = "(" + item + " ? (" + item +
                                ".classList.contains('removed') ? 'removed' : " + item +
                                ".textContent) : 'absent')";
  const json listed = pageUntil(itemState + ".includes('1500 ft')", true);
  EXPECT_EQ(listed, true) << browser_->evaluate(session_, itemState).value_or(json());
  std::this_thread::sleep_for(8s);  // past the page's own question and its answer time
  EXPECT_EQ(browser_->evaluate(session_, itemState + ".includes('1500 ft')"), json(true)) << "still there";
  EXPECT_EQ(browser_->evaluate(session_, "document.querySelectorAll('#map-traffic g.ai').length"), json(1));
  traffic.reset();  // its aircraft go with its connection
  EXPECT_EQ(pageUntil(itemState, "removed", 30s), "removed");

  // A held push-to-talk key, then the hotkey.
  const std::string ptt = "document.getElementById('key-ptt').dataset.held";
  EXPECT_EQ(browser_->evaluate(session_, ptt), json("false"));
  std::thread hold([] { xdotool({"keydown", "a", "sleep", "3", "keyup", "a"}); });
  EXPECT_EQ(pageUntil(ptt, "true", 3s), "true");
  hold.join();
  EXPECT_EQ(pageUntil(ptt, "false", 5s), "false");
  std::thread press([] { xdotool({"keydown", "F5", "sleep", "0.3", "keyup", "F5"}); });
  EXPECT_EQ(pageUntil("document.getElementById('key-toggle').dataset.held", "true", 5s), "true");
  press.join();

  // A relayed command and the bridge's answer (the first one after start is "{}").
  ASSERT_TRUE(browser_->evaluate(session_,
                                 "document.getElementById('relay-text').value = '{\"command\":\"refresh\"}';"
                                 "document.getElementById('relay-form').requestSubmit(); true"));
  EXPECT_EQ(pageUntil("(document.querySelector('#relay-log li code') || {}).textContent", "{}", 15s), "{}");

  // The bridge under test is the one this run means (the Windows one under Wine).
  EXPECT_NE(rig_->home().log().find(program_.underWine() ? "key states are read with GetAsyncKeyState"
                                                         : "key states are read from X display"),
            std::string::npos);

  const auto png = browser_->screenshot(session_);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  std::ofstream("live_view_browser_test.png", std::ios::binary) << *png;
}

// Which pages may open the bridge's WebSocket: its own page, by either loopback name, may; the same
// page under another site's name may not, although that name leads to the loopback (a DNS
// rebinding) and the bridge serves it the page.
TEST_F(LiveViewInBrowser, ThePageOriginIsServedAndForeignOriginsAreRefused) {
  struct Case {
    std::string origin;
    bool allowed;
  };
  const std::vector<Case> cases{
      {"http://127.0.0.1:57698", true},
      {"http://localhost:57698", true},
      {"http://foreign.example:57698", false},
      {"http://127.0.0.1.foreign.example:57698", false},
  };
  const std::string probe =
      "new Promise((resolve) => {"
      "  const ws = new WebSocket('ws://127.0.0.1:" +
      std::to_string(rig_->wsPort()) +
      "/sim_data');"
      "  ws.onopen = () => ws.send('ping');"
      "  ws.onmessage = (e) => { if (e.data === 'pong') { resolve('pong'); ws.close(); } };"
      "  ws.onerror = () => resolve('refused');"
      "  setTimeout(() => resolve('no answer'), 8000);"
      "})";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.origin);
    ASSERT_TRUE(browser_->navigate(session_, c.origin + "/aerohub-view/")) << browser_->lastError();
    EXPECT_EQ(browser_->evaluate(session_, "location.origin"), json(c.origin));
    EXPECT_EQ(browser_->evaluate(session_, probe).value_or(json(browser_->lastError())),
              c.allowed ? "pong" : "refused");
    // The page's own connection fares the same.
    EXPECT_EQ(
        pageUntil("document.getElementById('bridge-state').dataset.state", c.allowed ? "open" : "closed"),
        c.allowed ? "open" : "closed");
    if (!c.allowed) {
      // Refused by the bridge, not by the browser before it.
      EXPECT_TRUE(eventually([&] {
        return rig_->home().log().find("refused a WebSocket upgrade from origin '" + c.origin + "'") !=
               std::string::npos;
      }));
    }
  }
}

}  // namespace
}  // namespace aerohub
