// Control commands: parsing, each command's reply and effect, and the control port.
#include <utility>  // Boost 1.74's Asio uses std::exchange without including it

#include <boost/asio.hpp>

#include "control.h"
#include "test_client.h"

namespace simhost::test {
namespace {

TEST(Control, WordsSplitOnBlanksExceptInsideQuotes) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"quit", {"quit"}},
      {"  set 0 \"CAMERA STATE\" 3  ", {"set", "0", "CAMERA STATE", "3"}},
      {"set 1 \"ATC ID\" \"N1 X\"", {"set", "1", "ATC ID", "N1 X"}},
      {"set 1 \"ATC ID\" \"\"", {"set", "1", "ATC ID", ""}},
      {"get\t0 \"L:A B\"\r", {"get", "0", "L:A B"}},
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
      {"pause", "ok"},
      {"step 30", "ok frame 30"},
      {"resume", "ok"},
      {"clients", "ok 0 clients"},
      {"dance", "error unknown command dance (try help)"},
  };
  for (const Case& c : cases) EXPECT_EQ(host.command(c.command), c.reply) << c.command;
  EXPECT_NE(host.command("help").find("exception <client|all> <code>"), std::string::npos);
  EXPECT_NE(host.command("objects").find("1 user \"Corvane Jet 320\""), std::string::npos);
}

TEST(Control, CallsListsWhatClientsSent) {
  SimHost host(manualOptions());
  Client client(host.address(), "Corvane");
  ASSERT_TRUE(client.ok());
  SimConnect_AddToDataDefinition(client.handle(), 300, "PLANE LATITUDE", "degrees");
  ASSERT_TRUE(processed(host, "Corvane", client.lastSendId()));
  const std::string reply = host.command("calls 1");
  EXPECT_EQ(reply,
            "ok 1 of 2 calls\n#2 client 1 (Corvane) SimConnect_AddToDataDefinition send=1 definition=300 "
            "datum=PLANE LATITUDE unit=degrees type=4 epsilon=0 datum_id=4294967295 -> ok");
  EXPECT_EQ(host.command("clients"), "ok 1 clients\n1 Corvane");
}

TEST(Control, StepNeedsTheManualClock) {
  SimHost host;  // real time, ephemeral port
  EXPECT_EQ(host.command("step 1"), "error step needs --manual-clock");
  EXPECT_THROW(host.step(1), std::logic_error);
}

TEST(Control, TheControlPortAnswersLineByLine) {
  HostOptions options = manualOptions();
  options.controlPort = 0;
  SimHost host(options);
  ASSERT_NE(host.controlPort(), 0);
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket socket(io);
  socket.connect({boost::asio::ip::address_v4::loopback(), host.controlPort()});
  boost::asio::write(socket, boost::asio::buffer(std::string("get 0 \"ATC MODEL\"\nquit\n")));
  std::string replies;
  boost::system::error_code ec;
  while (std::count(replies.begin(), replies.end(), '\n') < 2 && !ec) {
    char buffer[256];
    replies.append(buffer, socket.read_some(boost::asio::buffer(buffer), ec));
  }
  EXPECT_EQ(replies, "ok CJ320\nok quitting\n");
  EXPECT_TRUE(host.waitUntilQuit(5s));
}

TEST(Control, LoopbackOnly) {
  HostOptions options = manualOptions();
  options.bindAddress = "0.0.0.0";
  EXPECT_THROW(SimHost{options}, std::runtime_error);
}

}  // namespace
}  // namespace simhost::test
