// The demo program against the real simulator stand-in and the real bridge.
#include <sys/socket.h>
#include <csignal>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/bridge_process.h"
#include "wav_info.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using aerohub::testing::BridgeHome;
using aerohub::testing::ChildProcess;
using aerohub::testing::freePort;
using aerohub::testing::waitForPort;
using nlohmann::json;

// A file that cannot be opened reads as an empty string, so polling before the demo has created
// its output finds nothing instead of failing.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The demo with its output in files, so the test can read what a user would see.
class DemoProcess {
  // Static because the constructor calls it in its initializer list, before process_ exists.
  static corvane::testing::ChildOptions intoFiles(const fs::path& out, const fs::path& err) {
    corvane::testing::ChildOptions options;
    options.stdoutFile = out;
    options.stderrFile = err;
    return options;
  }

 public:
  // The paths must stay declared ahead of process_: members are initialized in declaration order,
  // and the child is started with both paths.
  DemoProcess(const std::vector<std::string>& args, const fs::path& outputs)
      : stdout_(outputs / "stdout.txt"),
        stderr_(outputs / "stderr.txt"),
        process_(CORVANE_DEMO_EXECUTABLE, args, intoFiles(stdout_, stderr_)) {}

  std::optional<int> wait(std::chrono::milliseconds timeout) { return process_.wait(timeout); }
  // Rereads the whole file every 20 ms and gives up early once the demo has exited, so a crash
  // does not cost the full timeout. It relies on the demo flushing after each line, as Terminal
  // does, since stdout going to a file is otherwise held back in a buffer.
  bool waitForOutput(const std::string& needle, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      if (out().find(needle) != std::string::npos) return true;
      if (wait(0ms)) return false;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  void signal(int number) const { process_.signal(number); }
  [[nodiscard]] std::string out() const { return readFile(stdout_); }
  [[nodiscard]] std::string err() const { return readFile(stderr_); }

 private:
  fs::path stdout_;
  fs::path stderr_;
  ChildProcess process_;
};

// The stand-in on its own ports at its normal clock, so the user's aircraft flies, and a bridge on it.
class DemoE2eTest : public ::testing::Test {
 protected:
  void startSimulator() {
    sim_ = std::make_unique<ChildProcess>(
        SIMHOST_EXECUTABLE,
        std::vector<std::string>{"--port", std::to_string(simPort_), "--control-port",
                                 std::to_string(controlPort_)},
        home_.workDir, std::vector<std::string>{});
    ASSERT_TRUE(waitForPort(simPort_, 10s));
    ASSERT_TRUE(waitForPort(controlPort_, 10s));
  }
  // The environment points the bridge at the test's own home folder and simulator port. Waiting
  // for the WebSocket port says only that the bridge listens, not that it has found a simulator;
  // SaysWhatIsMissing uses it without one.
  void startBridge() {
    home_.installCertificate();
    bridge_ = std::make_unique<ChildProcess>(
        AEROHUB_EXECUTABLE, std::vector<std::string>{}, home_.workDir,
        std::vector<std::string>{"USERPROFILE=" + home_.profile.string(), "SIMCONNECT_HOST=" + simAddress()});
    ASSERT_TRUE(waitForPort(wsPort_, 10s));
  }
  // The extra arguments replace the default instead of adding to it: passing --seconds 60 also
  // drops --short.
  [[nodiscard]] std::vector<std::string> demoArgs(const std::vector<std::string>& extra = {"--short"}) const {
    std::vector<std::string> args{"--port", std::to_string(wsPort_), "--profile", home_.profile.string(),
                                  "--out",  outDir().string(),       "--sim",     simAddress()};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
  [[nodiscard]] fs::path outDir() const { return home_.root / "out"; }
  [[nodiscard]] std::string simAddress() const { return "127.0.0.1:" + std::to_string(simPort_); }

  // One control command; the whole reply, which may take several lines.
  std::string control(const std::string& line) {
    namespace asio = boost::asio;
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    boost::system::error_code ec;
    socket.connect({asio::ip::make_address("127.0.0.1"), controlPort_}, ec);
    if (ec) return "error " + ec.message();
    // The reply is read with no length or end mark, so 400 ms of silence or a closed connection
    // ends it. The loop also caps it at 50 reads of 4096 bytes, 204,800 in all.
    timeval timeout{0, 400'000};
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    asio::write(socket, asio::buffer(line + "\n"), ec);
    std::string reply;
    char chunk[4096];
    for (int i = 0; i < 50; ++i) {
      const auto n = ::recv(socket.native_handle(), chunk, sizeof chunk, 0);
      if (n <= 0) break;
      reply.append(chunk, static_cast<std::size_t>(n));
    }
    return reply;
  }
  // Keeps only the first line of the reply, which the tests compare before and after a run to see
  // that the demo left no aircraft behind.
  std::string objects() {
    const std::string reply = control("objects");
    return reply.substr(0, reply.find('\n'));
  }

  // Order matters here: home_ is built from wsPort_, so the port comes first. Destruction runs in
  // reverse, so the bridge goes first, then the simulator, and only then the home they work in.
  std::uint16_t simPort_ = freePort();
  std::uint16_t controlPort_ = freePort();
  std::uint16_t wsPort_ = freePort();
  BridgeHome home_{wsPort_, "demo-e2e"};
  std::unique_ptr<ChildProcess> sim_;
  std::unique_ptr<ChildProcess> bridge_;
};

// Distinct links of the taxi network, counted straight from the file.
std::size_t distinctLinks(const json& points) {
  // A first pass collects every guid, so the second can tell a connection to a listed point from
  // one that leads nowhere.
  std::set<std::string> guids;
  for (const json& p : points) guids.insert(p["guid"].get<std::string>());
  std::set<std::pair<std::string, std::string>> links;
  for (const json& p : points) {
    for (const json& c : p["connections"]) {
      // Copied afresh for each connection, because the swap below may change a.
      std::string a = p["guid"];
      std::string b = c["taxiPointGuid"];
      if (a == b || !guids.contains(b)) continue;
      // Putting the smaller guid first makes both directions one link: if A lists B and B lists A,
      // the set receives (A, B) twice and counts it once.
      if (b < a) std::swap(a, b);
      links.emplace(a, b);
    }
  }
  return links.size();
}

// Finds the first line indented by two spaces that starts with the label, and returns the rest
// after the padding, or an empty string when there is none. The label goes into the pattern
// unescaped, so it must hold no regex characters.
std::string summaryValue(const std::string& out, const std::string& label) {
  std::smatch m;
  const std::regex line("\n  " + label + " +([^\n]*)");
  return std::regex_search(out, m, line) ? m[1].str() : "";
}

// Takes the generated JSON as the reference and checks the printed summary and the drawing against
// its counts, then the aircraft steps and the two recordings.
TEST_F(DemoE2eTest, RunsEveryStepAndLeavesReadableFiles) {
  startSimulator();
  startBridge();
  const std::string before = objects();
  DemoProcess demo(demoArgs(), home_.root);
  const auto status = demo.wait(120s);
  const std::string out = demo.out();
  // An empty status, meaning the demo did not end in time, also differs from 0, so a hang fails
  // here along with an error exit.
  ASSERT_EQ(status, 0) << out << demo.err();

  // The summary agrees with the generated file.
  const fs::path generated = home_.dataDir / "GeneratedAirports" / "KCVR.json";
  EXPECT_NE(out.find("generated file " + generated.string()), std::string::npos) << out;
  const json file = json::parse(readFile(generated));
  // The file lists each runway end on its own, so four entries must read "2 (4 ends)". Whatever
  // follows the colon is cut off before comparing.
  EXPECT_EQ(
      summaryValue(out, "runways").substr(0, summaryValue(out, "runways").find(':')),
      std::to_string(file["runways"].size() / 2) + " (" + std::to_string(file["runways"].size()) + " ends)");
  EXPECT_EQ(summaryValue(out, "gates").substr(0, summaryValue(out, "gates").find(':')),
            std::to_string(file["gates"].size()));
  EXPECT_EQ(summaryValue(out, "taxi network"), std::to_string(file["rawTaxiPoints"].size()) + " nodes, " +
                                                   std::to_string(distinctLinks(file["rawTaxiPoints"])) +
                                                   " links");
  EXPECT_EQ(summaryValue(out, "procedures"), std::to_string(file["approaches"].size()) + " approaches, " +
                                                 std::to_string(file["sids"].size()) + " departures (SID), " +
                                                 std::to_string(file["stars"].size()) + " arrivals (STAR)");
  EXPECT_EQ(summaryValue(out, "frequencies"), std::to_string(file["comms"].size()));
  // Without these two checks an empty airport would pass, with zeros agreeing everywhere.
  EXPECT_GT(file["runways"].size(), 0U);
  EXPECT_GT(file["rawTaxiPoints"].size(), 0U);

  // The own aircraft was shown with its ATC id, the AI aircraft answered through the bridge.
  EXPECT_NE(out.find("N320CV"), std::string::npos) << out;
  EXPECT_NE(out.find("sample 3 of 3"), std::string::npos) << out;
  std::smatch id;
  // The id is captured so that the next checks tie the answered request and the removal to this
  // very aircraft. It is a fatal check because id[1] is used right after.
  ASSERT_TRUE(std::regex_search(out, id, std::regex("assigned object id (\\d+)"))) << out;
  EXPECT_NE(out.find("\"RequestAIInfoData:" + id[1].str() + "\" answered"), std::string::npos) << out;
  EXPECT_NE(out.find("removeAircraft(" + id[1].str() + "): sent"), std::string::npos) << out;
  EXPECT_EQ(objects(), before);

  // The picture is well-formed SVG with the airport's runways, gates and taxi nodes in it.
  const std::string svg = readFile(outDir() / "KCVR.svg");
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(svg.c_str()));
  ASSERT_STREQ(doc.document_element().name(), "svg");
  // One rectangle is drawn per runway, not per end, hence the halved count. Matching on
  // local-name() finds the shapes whatever namespace prefix they carry.
  EXPECT_EQ(doc.select_nodes("//*[@id='runways']/*[local-name()='rect']").size(), file["runways"].size() / 2);
  EXPECT_EQ(doc.select_nodes("//*[@id='gates']/*[local-name()='circle']").size(), file["gates"].size());
  EXPECT_EQ(doc.select_nodes("//*[@id='taxiways']/*[local-name()='circle']").size(),
            file["rawTaxiPoints"].size());

  // The sentence is said in the library's ATC words and is a real PCM recording of some length.
  EXPECT_NE(out.find("said as \"november three two zero charlie victor, "), std::string::npos) << out;
  const auto wav = demo::readWavInfo(outDir() / "atc-sentence.wav");
  // Fatal, since the value is dereferenced below; on failure the reader's own error text is shown.
  ASSERT_TRUE(wav.value) << wav.error;
  EXPECT_EQ(wav.value->sampleRate, 22050U);
  EXPECT_EQ(wav.value->channels, 1U);
  EXPECT_EQ(wav.value->bitsPerSample, 16U);
  EXPECT_GT(wav.value->seconds(), 0.5);
  EXPECT_NE(out.find((outDir() / "atc-sentence.wav").string()), std::string::npos);
  // Beside it the same sentence over the radio. The voice draws its own noise, so the two readings
  // differ a little in length.
  const auto radio = demo::readWavInfo(outDir() / "atc-sentence-radio.wav");
  ASSERT_TRUE(radio.value) << radio.error;
  EXPECT_EQ(radio.value->sampleRate, 22050U);
  // The tolerance grows with the sentence: a plain reading of 4 seconds accepts a radio reading of
  // 3 to 5.
  EXPECT_NEAR(radio.value->seconds(), wav.value->seconds(), 0.25 * wav.value->seconds());
  EXPECT_NE(out.find((outDir() / "atc-sentence-radio.wav").string()), std::string::npos);
}

TEST_F(DemoE2eTest, InterruptStopsCleanlyAndRemovesTheAircraft) {
  startSimulator();
  startBridge();
  const std::string before = objects();
  DemoProcess demo(demoArgs(), home_.root);
  // Between the injection and the end, the aircraft is in the simulator.
  ASSERT_TRUE(demo.waitForOutput("assigned object id", 60s)) << demo.out() << demo.err();
  demo.signal(SIGINT);
  const auto status = demo.wait(20s);
  EXPECT_EQ(status, 130) << demo.out() << demo.err();
  EXPECT_NE(demo.out().find("stopped by SIGINT"), std::string::npos) << demo.out();
  EXPECT_EQ(objects(), before);
  // The unchanged object list does not say how the aircraft went; the simulator's call log shows
  // that its removal was requested.
  EXPECT_NE(control("calls").find("AIRemoveObject"), std::string::npos);
}

TEST_F(DemoE2eTest, InterruptBeforeTheObjectIdArrivesStillRemovesTheAircraft) {
  startSimulator();
  startBridge();
  const std::string before = objects();
  // Must come before the demo starts, so that the simulator already withholds the object id when
  // the injection arrives.
  ASSERT_EQ(control("hold-ids"), "ok\n");
  DemoProcess demo(demoArgs(), home_.root);
  // Waits for the injection line and not for the assigned id, which cannot be printed while ids
  // are held.
  ASSERT_TRUE(demo.waitForOutput("injectAircraft(", 60s)) << demo.out() << demo.err();
  demo.signal(SIGINT);
  // The id reaches the demo only while it is already cleaning up.
  std::this_thread::sleep_for(300ms);
  // Until this release the demo has no id to name in a removal, so its cleanup has to wait for the
  // late answer.
  ASSERT_EQ(control("release-ids"), "ok\n");
  EXPECT_EQ(demo.wait(20s), 130) << demo.out() << demo.err();
  EXPECT_NE(demo.out().find("injected aircraft removed"), std::string::npos) << demo.out();
  EXPECT_NE(control("calls").find("AIRemoveObject"), std::string::npos) << "removed by the demo itself";
  EXPECT_EQ(objects(), before);
}

// Sixty samples are asked for and the signal comes after the first, so an exit within 5 seconds
// shows that the watching was cut short.
TEST_F(DemoE2eTest, InterruptWhileWatchingEndsAtOnce) {
  startSimulator();
  startBridge();
  DemoProcess watching(demoArgs({"--seconds", "60"}), home_.root);
  ASSERT_TRUE(watching.waitForOutput("sample 1 of 60", 30s)) << watching.out() << watching.err();
  watching.signal(SIGTERM);
  // SIGTERM gives the same status as SIGINT in the tests above, so only the printed name tells the
  // two apart.
  EXPECT_EQ(watching.wait(5s), 130);
  EXPECT_NE(watching.out().find("stopped by SIGTERM"), std::string::npos);
}

TEST_F(DemoE2eTest, SaysWhatIsMissing) {
  {
    // The inner scope destroys this first demo before the second one writes to the same stdout.txt
    // and stderr.txt.
    DemoProcess demo(demoArgs(), home_.root);
    EXPECT_EQ(demo.wait(20s), 1);
    EXPECT_NE(demo.err().find("the bridge is not there"), std::string::npos) << demo.err();
  }
  startBridge();  // with no simulator behind it
  DemoProcess demo(demoArgs(), home_.root);
  // Both failures exit with 1; the message on stderr is what tells a missing bridge from a missing
  // simulator.
  EXPECT_EQ(demo.wait(20s), 1);
  EXPECT_NE(demo.err().find("found no simulator at " + simAddress()), std::string::npos) << demo.err();
}

}  // namespace
