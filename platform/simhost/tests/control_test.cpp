// Control commands: parsing, each command's reply and effect, and the control port.
#include <utility>  // Boost 1.74's Asio uses std::exchange without including it

#include <boost/asio.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "control.h"
#include "test_client.h"

namespace simhost::test {
namespace {

TEST(Control, WordsSplitOnBlanksExceptInsideQuotes) {
  // A quoted empty string yields an empty word, whereas an empty line yields no words. A trailing
  // carriage return counts as a blank, so lines ending in CR LF split correctly. The expected
  // words are ordinary literals, where "a\\b" means a single backslash.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"quit", {"quit"}},
      {"  set 0 \"CAMERA STATE\" 3  ", {"set", "0", "CAMERA STATE", "3"}},
      {"set 1 \"ATC ID\" \"N1 X\"", {"set", "1", "ATC ID", "N1 X"}},
      {"set 1 \"ATC ID\" \"\"", {"set", "1", "ATC ID", ""}},
      {"get\t0 \"L:A B\"\r", {"get", "0", "L:A B"}},
      // Inside quotes a backslash escapes a double quote or a backslash, and nothing else.
      {R"(set 1 "ATC ID" "a\"b")", {"set", "1", "ATC ID", "a\"b"}},
      {R"(set 1 "ATC ID" "a\\b")", {"set", "1", "ATC ID", "a\\b"}},
      {R"(set 1 "ATC ID" "a\b")", {"set", "1", "ATC ID", "a\\b"}},
      {R"(set 1 "ATC ID" a\b)", {"set", "1", "ATC ID", "a\\b"}},
      {"", {}},
  };
  for (const auto& [line, words] : cases) EXPECT_EQ(splitCommand(line), words) << line;
}

TEST(Control, CommandsReadAndChangeTheSimulation) {
  SimHost host(manualOptions());
  struct Case {
    const char* command;
    const char* reply;
  };
  // The cases share one host and run in order, so a get often reads what the set before it stored.
  // 267.3096 m is 877 feet. Local variable names ignore case, as the two spellings of the L: name
  // show. 45296 seconds is 12:34:56, and 754.9 minutes is 45294 seconds, or 12.58166 hours; 86400
  // itself is already out of range. A step still counts its frames while paused.
  const Case cases[] = {
      {"get 0 \"ATC MODEL\"", "ok CJ320"},
      {"get 0 \"PLANE ALTITUDE\" meters", "ok 267.3096"},
      {"set 0 \"CAMERA STATE\" 3", "ok"},
      {"get 0 \"CAMERA STATE\"", "ok 3"},
      {"set 0 \"PLANE ALTITUDE\" 100 meters", "ok"},
      {"get 0 \"PLANE ALTITUDE\" feet", "ok 328.0839895013123"},
      {"set 0 \"WING SPAN\" 100 feet", "ok"},  // read-only for clients, not for the operator
      {"get 0 \"WING SPAN\" meters", "ok 30.48"},
      {"set 0 \"ATC TYPE\" \"TEST TYPE\"", "ok"},
      {"get 0 \"ATC TYPE\"", "ok TEST TYPE"},
      {"set 0 \"L:FSDT_GSX_SETGATE_NAME\" 12", "ok"},
      {"get 0 \"L:FSDT_GSX_SetGate_Name\"", "ok 12"},
      {"set 0 \"GROUND ALTITUDE\" 5", "error GROUND ALTITUDE is computed"},
      {"get 0 \"PLANE ALTITUDE\" knots", "error unit does not fit PLANE ALTITUDE"},
      {"get 0 \"PLANE ALTITUDE\" furlongs", "error unknown unit furlongs"},
      {"get 0 \"NO SUCH VARIABLE\"", "error unknown variable NO SUCH VARIABLE"},
      {"get 555 \"PLANE ALTITUDE\"", "error unknown object 555"},
      {"set 0 \"CAMERA STATE\" three", "error not a number: three"},
      {"event GEAR_UP 0 0", "ok"},
      {"get 0 \"GEAR HANDLE POSITION\"", "ok 0"},
      {"event NO_SUCH_EVENT 1", "error unknown event or object"},
      {"event GEAR_UP 1 555", "error unknown event or object"},
      {"exception all", "error usage: exception <client|all> <code> [send id] [index]"},
      {"exception all 1", "ok"},
      {"exception 5 7", "error unknown client 5"},
      {"set 0 \"ATC ID\" \"say \\\"hi\\\"\"", "ok"},
      {"get 0 \"ATC ID\"", "ok say \"hi\""},
      // The clock moves within its day: the date stays 2024-06-14.
      {"set 0 \"ZULU TIME\" 45296", "ok"},
      {"get 0 \"ZULU TIME\"", "ok 45296"},
      {"get 0 \"ZULU DAY OF MONTH\"", "ok 14"},
      {"set 0 \"ZULU TIME\" 754.9 minutes", "ok"},
      {"get 0 \"ZULU TIME\" hours", "ok 12.581666666666667"},
      {"set 0 \"ZULU TIME\" 86400", "error ZULU TIME is 0 to 86400 seconds"},
      {"set 0 \"ZULU TIME\" -1", "error ZULU TIME is 0 to 86400 seconds"},
      {"set 0 \"ZULU TIME\" 5 feet", "error unit does not fit ZULU TIME"},
      {"pause", "ok"},
      {"step 30", "ok frame 30"},
      {"resume", "ok"},
      {"clients", "ok 0 clients"},
      {"dance", "error unknown command dance (try help)"},
  };
  // The whole reply is compared, so the way numbers are printed, such as "ok 3" without decimals,
  // is part of what is checked.
  for (const Case& c : cases) EXPECT_EQ(host.command(c.command), c.reply) << c.command;
  EXPECT_NE(host.command("help").find("exception <client|all> <code>"), std::string::npos);
  EXPECT_NE(host.command("objects").find("1 user \"Corvane Jet 320\""), std::string::npos);
}

// Objects made by the operator belong to no client and fly on along their heading.
TEST(Control, CreateMakesAnAiObjectThatMoves) {
  SimHost host(manualOptions());
  struct Case {
    const char* command;
    const char* reply;
  };
  // Ids given out by the host start at 101, and refused commands make no object. Heading and speed
  // may be omitted, but a missing altitude or a latitude of 95 gets the usage text. An altitude of
  // 0 puts the truck on the ground.
  const Case cases[] = {
      {"create \"Regional Prop 72\" 42.62 -88.40 3000 90 240", "ok 101"},
      {"get 101 \"PLANE ALTITUDE\" feet", "ok 3000"},
      {"get 101 \"ATC MODEL\"", "ok RP72"},
      {"create \"Fuel Truck\" 42.608 -88.433 0", "ok 102"},
      {"get 102 \"SIM ON GROUND\"", "ok 1"},
      {"create \"Paper Plane\" 42.6 -88.4 3000", "error not installed: Paper Plane"},
      {"create \"Regional Prop 72\" 95 -88.4 3000",
       "error usage: create \"<TITLE>\" <latitude> <longitude> "
       "<altitude ft> [heading] [knots]"},
      {"create \"Regional Prop 72\" 42.6 -88.4",
       "error usage: create \"<TITLE>\" <latitude> <longitude> "
       "<altitude ft> [heading] [knots]"},
  };
  for (const Case& c : cases) EXPECT_EQ(host.command(c.command), c.reply) << c.command;
  const auto objects = host.objects();
  // The user's aircraft and the two successful creations; objects[0] is the user's, so the first
  // created one is at index 1.
  ASSERT_EQ(objects.size(), 3U);
  EXPECT_EQ(objects[1].kind, "aircraft");
  EXPECT_EQ(objects[1].ownerClient, 0U);
  EXPECT_TRUE(objects[1].aiControlled);
  const double before = host.getNumber(101, "PLANE LONGITUDE", "degrees").value_or(0);
  host.step(30);
  // 240 knots east for one second at 42.62 degrees north.
  EXPECT_NEAR(host.getNumber(101, "PLANE LONGITUDE", "degrees").value_or(0) - before,
              240 * 1852.0 / 3600 / (111320.0 * std::cos(42.62 * std::numbers::pi / 180)), 1e-5);
  EXPECT_NEAR(host.getNumber(101, "PLANE LATITUDE", "degrees").value_or(0), 42.62, 1e-9);
}

// A reader frames every reply by its first line: "ok N ..." and then N more lines.
TEST(Control, ListRepliesAnnounceTheirLines) {
  SimHost host(manualOptions());
  Client client(host.address(), "Corvane");
  ASSERT_TRUE(client.ok());
  // Waits until the host has recorded the client's first call; otherwise "calls" and "clients"
  // could still be empty and announce 0 lines.
  ASSERT_TRUE(host.waitForCallCount(1));
  ASSERT_EQ(host.command("create \"Fuel Truck\" 42.608 -88.433 0"), "ok 101");
  for (const char* command : {"objects", "calls", "calls 1", "clients", "help"}) {
    SCOPED_TRACE(command);
    const std::string reply = host.command(command);
    ASSERT_EQ(reply.rfind("ok ", 0), 0U) << reply;
    // stoul stops at the first character that is not a digit, so "1 of 2 calls" gives 1, the
    // number of lines that follow.
    const std::size_t announced = std::stoul(reply.substr(3));
    EXPECT_GT(announced, 0U);
    // The last line has no newline after it, so a first line plus N more contain exactly N
    // newlines.
    EXPECT_EQ(static_cast<std::size_t>(std::count(reply.begin(), reply.end(), '\n')), announced) << reply;
  }
}

// The traffic file's aircraft belong to no client and keep circling near KCVR (42.6073 N, 88.4335 W).
TEST(Traffic, TheTrafficFileFliesItsAircraftNearTheAirport) {
  HostOptions options = manualOptions();
  options.trafficFile = std::filesystem::path(SIMHOST_TEST_DATA_DIR) / "traffic.json";
  options.startUnixSeconds = 45296;  // 1970-01-01T12:34:56Z
  SimHost host(options);
  EXPECT_EQ(host.command("get 0 \"ZULU TIME\""), "ok 45296");
  const auto objects = host.objects();
  // The user's aircraft comes first, followed by the three from the traffic file with ids 101 to
  // 103.
  ASSERT_EQ(objects.size(), 4U);
  for (std::size_t i = 1; i < objects.size(); ++i) {
    EXPECT_EQ(objects[i].kind, "aircraft");
    EXPECT_EQ(objects[i].ownerClient, 0U);
  }
  EXPECT_EQ(host.getString(101, "ATC ID"), "N172CV");
  const auto where = [&](std::uint32_t id) {
    return std::pair(host.getNumber(id, "PLANE LATITUDE", "degrees").value_or(0),
                     host.getNumber(id, "PLANE LONGITUDE", "degrees").value_or(0));
  };
  const auto start = where(102);
  for (int minute = 0; minute < 20; ++minute) {
    // At 30 frames a second this is one minute, so the loop covers 20 minutes of flight.
    host.step(30 * 60);
    for (std::uint32_t id : {101U, 102U, 103U}) {
      const auto [latitude, longitude] = where(id);
      // The two limits describe a box of roughly 28 km each way, since a degree of longitude is
      // shorter than one of latitude here.
      EXPECT_LT(std::fabs(latitude - 42.6073), 0.25) << id;
      // Western longitudes are negative, so adding 88.4335 gives the distance from the airport.
      EXPECT_LT(std::fabs(longitude + 88.4335), 0.35) << id;
    }
    EXPECT_NE(where(102), start) << "minute " << minute;
  }
  EXPECT_EQ(host.command("get 101 \"PLANE ALTITUDE\" feet"), "ok 1900");
}

TEST(Control, CallsListsWhatClientsSent) {
  SimHost host(manualOptions());
  Client client(host.address(), "Corvane");
  ASSERT_TRUE(client.ok());
  SimConnect_AddToDataDefinition(client.handle(), 300, "PLANE LATITUDE", "degrees");
  ASSERT_TRUE(processed(host, "Corvane", client.lastSendId()));
  const std::string reply = host.command("calls 1");
  // The count of two includes the call that opened the connection, and "calls 1" shows the latest
  // one. The arguments left out by the caller appear with their defaults: type 4 is FLOAT64, and
  // 4294967295 is the unsigned form of SIMCONNECT_UNUSED.
  EXPECT_EQ(reply,
            "ok 1 of 2 calls\n#2 client 1 (Corvane) SimConnect_AddToDataDefinition send=1 definition=300 "
            "datum=PLANE LATITUDE unit=degrees type=4 epsilon=0 datum_id=4294967295 -> ok");
  EXPECT_EQ(host.command("clients"), "ok 1 clients\n1 Corvane");
}

TEST(Control, StepNeedsTheManualClock) {
  SimHost host;  // real time, ephemeral port
  // The same refusal has two forms: the command answers with an error line, while the method
  // throws.
  EXPECT_EQ(host.command("step 1"), "error step needs --manual-clock");
  EXPECT_THROW(host.step(1), std::logic_error);
}

TEST(Control, TheControlPortAnswersLineByLine) {
  HostOptions options = manualOptions();
  // Port 0 asks the system for a free port, and controlPort() then returns the one actually
  // chosen.
  options.controlPort = 0;
  SimHost host(options);
  ASSERT_NE(host.controlPort(), 0);
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket socket(io);
  socket.connect({boost::asio::ip::address_v4::loopback(), host.controlPort()});
  boost::asio::write(socket, boost::asio::buffer(std::string("get 0 \"ATC MODEL\"\nquit\n")));
  std::string replies;
  boost::system::error_code ec;
  // TCP may deliver the replies in pieces, so reading goes on until both lines are complete or the
  // connection reports an error.
  while (std::count(replies.begin(), replies.end(), '\n') < 2 && !ec) {
    char buffer[256];
    replies.append(buffer, socket.read_some(boost::asio::buffer(buffer), ec));
  }
  EXPECT_EQ(replies, "ok CJ320\nok quitting\n");
  // The reply to quit arrives before the host is seen to end. The time limit keeps the test from
  // hanging if the command has no effect.
  EXPECT_TRUE(host.waitUntilQuit(5s));
}

TEST(Control, LoopbackOnly) {
  HostOptions options = manualOptions();
  options.bindAddress = "0.0.0.0";
  EXPECT_THROW(SimHost{options}, std::runtime_error);
}

}  // namespace
}  // namespace simhost::test
