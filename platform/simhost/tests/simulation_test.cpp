// Connections end to end: open, several clients, quit, exceptions, failures at the call, and a host
// and a client that each survive a malformed peer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <thread>
#include <utility>  // Boost 1.74's Asio uses std::exchange without including it

#include <boost/asio.hpp>

#include "simconnect_limits.h"
#include "simconnect_wire.h"
#include "test_client.h"

namespace simhost::test {
namespace {

namespace asio = boost::asio;

TEST(Session, OpenMessageComesFirstAndTheCallIsLogged) {
  SimHost host(manualOptions());
  Client client(host.address(), "Corvane");
  ASSERT_TRUE(client.ok());
  // Uses next() and not nextOf(), which would skip earlier messages and so could not show that the
  // open message is the first one.
  auto open = client.next();
  ASSERT_TRUE(open);
  EXPECT_EQ(open->id(), SIMCONNECT_RECV_ID_OPEN);
  EXPECT_EQ(open->bytes.size(), sizeof(SIMCONNECT_RECV_OPEN));
  // The application name is the first field after the 12-byte header.
  EXPECT_EQ(open->text(12, 256), "Simulator stand-in");
  ASSERT_TRUE(host.waitForClients(1));
  EXPECT_EQ(host.clients().front().name, "Corvane");
  EXPECT_TRUE(host.waitForCall(
      [](const CallRecord& c) { return c.function == "SimConnect_Open" && c.arg("name") == "Corvane"; }));
}

TEST(Session, OpenFailsWithoutAHostAndForAddressesThatAreNotLoopback) {
  std::string address;
  {
    // Starts a host only to learn an address and lets it go at the end of the block. The first
    // target is then well formed and on loopback, but nobody listens there.
    SimHost host(manualOptions());
    address = host.address();
  }
  // The other targets fail for different reasons: an address outside loopback, text that is no
  // address, port 0, and a port above 65535. In each case the handle must stay null as well.
  for (const std::string& target : {address, std::string("192.0.2.1:50301"), std::string("garbage"),
                                    std::string("127.0.0.1:0"), std::string("127.0.0.1:99999")}) {
    Client client(target);
    EXPECT_EQ(client.result(), E_FAIL) << target;
    EXPECT_EQ(client.handle(), nullptr) << target;
  }
}

TEST(Session, HandlesThatAreNullUnknownOrClosedFailAtTheCall) {
  SimHost host(manualOptions());
  Client client(host.address());
  ASSERT_TRUE(client.ok());
  SIMCONNECT_RECV* message = nullptr;
  DWORD size = 0;
  EXPECT_EQ(SimConnect_GetNextDispatch(nullptr, &message, &size), E_HANDLE);
  EXPECT_EQ(SimConnect_Close(nullptr), E_HANDLE);
  // A pointer that is not null but was never given out by SimConnect_Open. It has to be refused
  // like a null handle.
  auto forged = reinterpret_cast<HANDLE>(&size);
  EXPECT_EQ(SimConnect_AIRemoveObject(forged, 5, 1), E_HANDLE);
  HANDLE handle = client.handle();
  // Closes through the API and not through the wrapper, so the old handle value can be used again
  // below. A closed handle must be recognised by a second close and by an ordinary request alike.
  EXPECT_EQ(SimConnect_Close(handle), S_OK);
  EXPECT_EQ(SimConnect_Close(handle), E_HANDLE);
  EXPECT_EQ(SimConnect_TransmitClientEvent(handle, 0, 1, 0, 0, 16), E_HANDLE);
  EXPECT_TRUE(host.waitForCall([](const CallRecord& c) { return c.function == "SimConnect_Close"; }));
}

TEST(Session, StringsLongerThanTheirFieldFailAtTheCallAndSendNothing) {
  SimHost host(manualOptions());
  Client client(host.address(), "strings");
  ASSERT_TRUE(client.ok());
  HANDLE h = client.handle();
  SIMCONNECT_DATA_INITPOSITION position{};
  // A text field keeps one byte for the terminating null, so 255 characters are the longest title
  // that fits in 256 bytes. The same rule gives 11 for the tail number and 4 for the airport.
  const std::string title(255, 't');
  const std::string tooLongTitle(256, 't');
  struct Case {
    const char* what;
    // What the call itself returns. S_OK means only that the request was sent; the host can still
    // refuse it later, as it would an unknown title, and that does not matter here.
    HRESULT expected;
    std::function<HRESULT()> call;
  };
  const Case cases[] = {
      {"tail of 11", S_OK,
       [&] { return SimConnect_AICreateNonATCAircraft(h, "x", "ABCDEFGHIJK", position, 1); }},
      {"tail of 12", E_INVALIDARG,
       [&] { return SimConnect_AICreateNonATCAircraft(h, "x", "ABCDEFGHIJKL", position, 1); }},
      {"title of 255", S_OK,
       [&] { return SimConnect_AICreateSimulatedObject(h, title.c_str(), position, 1); }},
      {"title of 256", E_INVALIDARG,
       [&] { return SimConnect_AICreateSimulatedObject(h, tooLongTitle.c_str(), position, 1); }},
      {"airport of 4", S_OK, [&] { return SimConnect_AICreateParkedATCAircraft(h, "x", "N1", "KCVR", 1); }},
      {"airport of 5", E_INVALIDARG,
       [&] { return SimConnect_AICreateParkedATCAircraft(h, "x", "N1", "KCVRX", 1); }},
      {"null title", E_INVALIDARG,
       [&] { return SimConnect_AICreateNonATCAircraft(h, nullptr, "N1", position, 1); }},
      {"ICAO of 9", E_INVALIDARG, [&] { return SimConnect_RequestFacilityData(h, 1, 1, "ABCDEFGHI", ""); }},
      {"variable of 256", E_INVALIDARG,
       [&] { return SimConnect_AddToDataDefinition(h, 1, tooLongTitle.c_str(), "feet"); }},
      {"null block", E_INVALIDARG, [&] { return SimConnect_SetDataOnSimObject(h, 1, 0, 0, 1, 8, nullptr); }},
      {"block over 64 KiB", E_INVALIDARG,
       [&] {
         // Just needs to be larger than 64 KiB, which is 65,536 bytes. Being static, the buffer is
         // allocated once and stays valid after the lambda returns.
         static std::vector<std::byte> big(70000);
         return SimConnect_SetDataOnSimObject(h, 1, 0, 0, 1, 70000, big.data());
       }},
  };
  // Counts the cases expected to go out: the tail of 11, the title of 255 and the airport of 4, so
  // 3 by the end of the loop.
  std::size_t sent = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), c.expected) << c.what;
    sent += c.expected == S_OK ? 1 : 0;
  }
  // The host handles requests in its own time, so its log is read only after the last sent request
  // appears in it.
  ASSERT_TRUE(processed(host, "strings", client.lastSendId()));
  std::size_t logged = 0;
  for (const auto& call : host.calls())
    logged += call.clientName == "strings" && call.function != "SimConnect_Open";
  EXPECT_EQ(logged, sent);
  // Send ids start at 1 and a call that fails locally uses none up. Had a refused call taken an
  // id, the last one would be higher than 3.
  EXPECT_EQ(client.lastSendId(), sent);
}

TEST(Session, TwoClientsAtOnceKeepTheirOwnDefinitionsAndAnswers) {
  SimHost host(manualOptions());
  Client bridge(host.address(), "Corvane");
  Client traffic(host.address(), "CORVANEDLLSimConnection");
  ASSERT_TRUE(bridge.ok() && traffic.ok());
  ASSERT_TRUE(host.waitForClients(2));
  // The same ids mean different things on each connection.
  SimConnect_AddToDataDefinition(bridge.handle(), 7, "PLANE ALTITUDE", "feet", SIMCONNECT_DATATYPE_FLOAT64);
  SimConnect_AddToDataDefinition(traffic.handle(), 7, "CAMERA STATE", "", SIMCONNECT_DATATYPE_INT32);
  SimConnect_RequestDataOnSimObject(bridge.handle(), 1, 7, 0, SIMCONNECT_PERIOD_ONCE);
  SimConnect_RequestDataOnSimObject(traffic.handle(), 1, 7, 0, SIMCONNECT_PERIOD_ONCE);
  auto altitude = bridge.nextOf(SIMCONNECT_RECV_ID_SIMOBJECT_DATA);
  auto camera = traffic.nextOf(SIMCONNECT_RECV_ID_SIMOBJECT_DATA);
  ASSERT_TRUE(altitude && camera);
  // The size shows whose definition was used: 40 bytes of header plus a FLOAT64 give 48, plus an
  // INT32 give 44. Mixing up the two definitions numbered 7 would change both.
  EXPECT_EQ(altitude->bytes.size(), 48u);
  EXPECT_DOUBLE_EQ(altitude->at<double>(40), *host.getNumber(0, "PLANE ALTITUDE", "feet"));
  EXPECT_EQ(camera->bytes.size(), 44u);
  EXPECT_EQ(camera->at<std::int32_t>(40), 2);
  // Neither saw the other's answer.
  ASSERT_TRUE(processed(host, "Corvane", bridge.lastSendId()));
  // Both answers have been taken above, so whatever is still waiting here would be a stray or
  // doubled message.
  EXPECT_TRUE(bridge.drain().empty());
  EXPECT_TRUE(traffic.drain().empty());
}

TEST(Session, QuitReachesEveryClientAndLaterCallsFail) {
  SimHost host(manualOptions());
  Client a(host.address(), "a");
  Client b(host.address(), "b");
  ASSERT_TRUE(a.ok() && b.ok());
  ASSERT_TRUE(host.waitForClients(2));
  // The command is answered before the host has finished quitting. Both clients must still get
  // their quit message, and waitUntilQuit() covers the rest of the shutdown.
  EXPECT_EQ(host.command("quit"), "ok quitting");
  for (Client* client : {&a, &b}) {
    auto quit = client->nextOf(SIMCONNECT_RECV_ID_QUIT);
    ASSERT_TRUE(quit);
    EXPECT_EQ(quit->bytes.size(), sizeof(SIMCONNECT_RECV_QUIT));
  }
  ASSERT_TRUE(host.waitUntilQuit(5s));
  EXPECT_FALSE(host.running());
  // The connection is gone: the dispatcher reports nothing more, and requests fail once the loss is seen.
  EXPECT_FALSE(a.next(200ms));
  // A quit message came before the end, so the status is "disconnected" and not "broken". Closing
  // the handle still succeeds, as it frees the client's side only.
  EXPECT_EQ(SimConnect_RequestDataOnSimObject(a.handle(), 1, 1, 0, SIMCONNECT_PERIOD_ONCE),
            simconnect::kStatusPipeDisconnected);
  EXPECT_EQ(SimConnect_Close(a.handle()), S_OK);
  a.close();
  // A new client finds nobody listening.
  Client late(host.address());
  EXPECT_EQ(late.result(), E_FAIL);
}

TEST(Session, ExceptionsComeBackWithTheSendIdOfTheRefusedCall) {
  SimHost host(manualOptions());
  Client a(host.address(), "a");
  Client b(host.address(), "b");
  ASSERT_TRUE(a.ok() && b.ok());
  ASSERT_TRUE(host.waitForClients(2));
  SimConnect_AddToDataDefinition(a.handle(), 1, "PLANE ALTITUDE", "feet");
  SimConnect_AddToDataDefinition(a.handle(), 2, "PLANE ALTITUD", "feet");  // misspelled
  // Taken right after the misspelled call, as later requests would move it on. The valid
  // definition before it has a lower id, so a mix-up of the two would show.
  const DWORD refused = a.lastSendId();
  auto exception = a.nextOf(SIMCONNECT_RECV_ID_EXCEPTION);
  ASSERT_TRUE(exception);
  EXPECT_EQ(exception->field(12), SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED);
  EXPECT_EQ(exception->field(16), refused);
  EXPECT_EQ(exception->field(20), 2u);  // the variable name
  // The host's own record has to agree with the message the client received.
  auto call = processed(host, "a", refused);
  ASSERT_TRUE(call);
  EXPECT_EQ(call->exception, SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED);

  // Raised by command: to one client, then to all.
  EXPECT_EQ(host.command("exception 2 17 99 3"), "ok");
  auto onlyB = b.nextOf(SIMCONNECT_RECV_ID_EXCEPTION);
  ASSERT_TRUE(onlyB);
  EXPECT_EQ(onlyB->field(12), 17u);
  EXPECT_EQ(onlyB->field(16), 99u);
  EXPECT_EQ(onlyB->field(20), 3u);
  // Client 0 stands for every connected client. No index is given, so the message carries the
  // value for an unknown index.
  host.raiseException(0, SIMCONNECT_EXCEPTION_ERROR);
  for (Client* client : {&a, &b}) {
    auto all = client->nextOf(SIMCONNECT_RECV_ID_EXCEPTION);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->field(12), SIMCONNECT_EXCEPTION_ERROR);
    EXPECT_EQ(all->field(20), SIMCONNECT_UNKNOWN_INDEX);
  }
}

// A raw connection speaking the wire protocol, to send what the client library never would.
class RawConnection {
 public:
  // The connect is synchronous, and this overload throws on failure, so a constructed object is
  // always connected. The socket depends on io_, which is declared before it and so outlives it.
  explicit RawConnection(std::uint16_t port) : socket_(io_) {
    socket_.connect({asio::ip::address_v4::loopback(), port});
  }
  // Blocks until the whole frame is written and does not look at its contents, which is what lets
  // the tests send frames with wrong sizes or operations.
  void send(const std::vector<std::byte>& frame) { asio::write(socket_, asio::buffer(frame)); }
  // The host expects this frame first: the magic number, the protocol version and the client's
  // name, under send id 0. A connection has to send it before other requests are answered.
  void hello(const std::string& name) {
    send(simconnect::wire::Writer(simconnect::wire::Op::kHello, 0)
             .u32(simconnect::wire::kMagic)
             .u32(simconnect::wire::kProtocolVersion)
             .str(name)
             .finish());
  }
  // The next message, or nothing when the host closed the connection.
  std::optional<std::vector<std::byte>> read() {
    // Two reads are needed because the length comes first. The size counts its own four bytes, so
    // they are put back at the front and only size - 4 more are read: a 12-byte message has 8
    // left. With the prefix in place, offsets match those used with Client. An end of stream in
    // either read gives an empty result.
    std::array<std::byte, 4> size{};
    boost::system::error_code ec;
    asio::read(socket_, asio::buffer(size), ec);
    if (ec) return std::nullopt;
    std::vector<std::byte> message(simconnect::wire::getU32(size.data()));
    std::copy(size.begin(), size.end(), message.begin());
    asio::read(socket_, asio::buffer(message.data() + 4, message.size() - 4), ec);
    if (ec) return std::nullopt;
    return message;
  }

 private:
  asio::io_context io_;
  asio::ip::tcp::socket socket_;
};

TEST(Session, HostAnswersMalformedRequestsAndKeepsServingOthers) {
  SimHost host(manualOptions());
  Client good(host.address(), "good");
  ASSERT_TRUE(good.ok());
  RawConnection raw(host.port());
  raw.hello("raw");
  // The id is the third DWORD of the header, at byte 8. Taking the open message here leaves the
  // three exceptions as the next messages on this connection.
  ASSERT_EQ(simconnect::wire::getU32(raw.read()->data() + 8), SIMCONNECT_RECV_ID_OPEN);

  using simconnect::wire::Op;
  using simconnect::wire::Writer;
  // Truncated: the datum name is cut off.
  raw.send(Writer(Op::kAddToDataDefinition, 41).u32(1).u32(200).finish());
  // Trailing bytes after the last argument.
  raw.send(Writer(Op::kAIRemoveObject, 42).u32(5).u32(1).u32(7).finish());
  // An operation that does not exist.
  raw.send(Writer(static_cast<Op>(999), 43).u32(1).finish());
  // One answer per bad frame, in the order sent, each with the frame's own send id. That all three
  // arrive shows that a bad request alone does not end the connection, and that the host finds the
  // start of the next frame after each.
  for (DWORD sendId : {41u, 42u, 43u}) {
    auto message = raw.read();
    ASSERT_TRUE(message);
    EXPECT_EQ(simconnect::wire::getU32(message->data() + 8), SIMCONNECT_RECV_ID_EXCEPTION);
    EXPECT_EQ(simconnect::wire::getU32(message->data() + 12), SIMCONNECT_EXCEPTION_ERROR);
    EXPECT_EQ(simconnect::wire::getU32(message->data() + 16), sendId);
  }
  // A frame size the protocol cannot have: the host drops this connection only.
  std::vector<std::byte> bogus(12);
  simconnect::wire::putU32(bogus.data(), 5);
  raw.send(bogus);
  EXPECT_FALSE(raw.read());

  // The well-behaved client was connected the whole time and now gets a normal answer, so the
  // trouble stayed on the raw connection.
  SimConnect_AddToDataDefinition(good.handle(), 1, "CAMERA STATE", "", SIMCONNECT_DATATYPE_INT32);
  SimConnect_RequestDataOnSimObject(good.handle(), 1, 1, 0, SIMCONNECT_PERIOD_ONCE);
  auto data = good.nextOf(SIMCONNECT_RECV_ID_SIMOBJECT_DATA);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->at<std::int32_t>(40), 2);
}

TEST(Session, ConnectionsThatDoNotIntroduceThemselvesAreClosed) {
  SimHost host(manualOptions());
  RawConnection raw(host.port());
  // The frame itself is well formed and only the magic number is wrong. The host closes without an
  // open message or an exception.
  raw.send(simconnect::wire::Writer(simconnect::wire::Op::kHello, 0).u32(0xBAD).u32(1).str("x").finish());
  EXPECT_FALSE(raw.read());
  // Checked after read() has returned, when the host has already dealt with the hello, so the
  // empty list is its decision and not a matter of timing.
  EXPECT_EQ(host.clients().size(), 0u);
}

// A host that sends whatever a test gives it, to see the client library cope.
class FakeHost {
 public:
  // Port 0 lets the system choose a free port, which address() then looks up. The acceptor listens
  // from construction on, so a client may connect before serve() gets to accept it.
  FakeHost() : acceptor_(io_, {asio::ip::address_v4::loopback(), 0}) {}
  [[nodiscard]] std::string address() const {
    return "127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port());
  }
  // Accepts one client, reads its hello, sends `bytes`, then closes when `closeAfter` is set.
  void serve(const std::vector<std::byte>& bytes, bool closeAfter) {
    // Waits here until a client connects. The tests run serve() on a second thread for that
    // reason, as the Client constructor has to run at the same time.
    socket_ = std::make_unique<asio::ip::tcp::socket>(acceptor_.accept());
    std::array<std::byte, 4> size{};
    // The hello is read to its end before anything is sent. Closing a TCP socket with unread input
    // can reset the connection, and a reset could discard bytes the client has not read yet. The
    // size includes itself, hence the - 4.
    asio::read(*socket_, asio::buffer(size));
    std::vector<std::byte> rest(simconnect::wire::getU32(size.data()) - 4);
    asio::read(*socket_, asio::buffer(rest));
    asio::write(*socket_, asio::buffer(bytes));
    // Without closeAfter the socket stays open as a member. The client then sees no end of stream
    // and has to give up the connection because of the bytes alone.
    if (closeAfter) socket_->close();
  }

 private:
  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  std::unique_ptr<asio::ip::tcp::socket> socket_;
};

// Builds a message whose claimed size and real length are independent. message(64, id, 30) says 64
// but holds 30 bytes. Extra fields are given as byte offset and value, so {16, 3} writes 3 at byte
// 16; what does not fit is left out, and the bytes not written stay zero.
std::vector<std::byte> message(DWORD size, DWORD id, std::size_t actualBytes,
                               const std::vector<std::pair<std::size_t, DWORD>>& fields = {}) {
  std::vector<std::byte> out(actualBytes);
  if (actualBytes >= 4) simconnect::wire::putU32(out.data(), size);
  if (actualBytes >= 12) simconnect::wire::putU32(out.data() + 8, id);
  for (auto [offset, value] : fields) {
    if (offset + 4 <= actualBytes) simconnect::wire::putU32(out.data() + offset, value);
  }
  return out;
}

TEST(Session, ClientSurvivesMalformedMessagesAndReportsTheConnectionLost) {
  // A correct open message goes ahead of each bad tail. The connection can then succeed, and the
  // failure falls on the message after it.
  const std::vector<std::byte> open =
      message(sizeof(SIMCONNECT_RECV_OPEN), SIMCONNECT_RECV_ID_OPEN, sizeof(SIMCONNECT_RECV_OPEN));
  struct Case {
    const char* what;
    std::vector<std::byte> tail;
    bool closeAfter;
  };
  // The sizes go wrong in different ways. A size of 8 is less than the 12-byte header. Object data
  // needs 40 bytes before its values, and 20 are given. The livery list has room for one entry in
  // its 540 bytes but claims 3, which would take 28 + 3 * 512 = 1564. The last case stops after 30
  // of 64 bytes.
  const Case cases[] = {
      {"size below the header", message(8, SIMCONNECT_RECV_ID_QUIT, 12), false},
      {"size over the limit", message(simconnect::kMaxMessageSize + 1, SIMCONNECT_RECV_ID_QUIT, 12), false},
      {"object data shorter than its header", message(20, SIMCONNECT_RECV_ID_SIMOBJECT_DATA, 20), false},
      {"facility data shorter than its header", message(24, SIMCONNECT_RECV_ID_FACILITY_DATA, 24), false},
      {"livery list claiming more entries than it holds",
       message(28 + 512, SIMCONNECT_RECV_ID_ENUMERATE_SIMOBJECT_AND_LIVERY_LIST, 28 + 512, {{16, 3}}), false},
      {"message cut off by the host closing", message(64, SIMCONNECT_RECV_ID_SIMOBJECT_DATA, 30), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHost fake;
    std::vector<std::byte> bytes = open;
    bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
    std::thread server([&] { fake.serve(bytes, c.closeAfter); });
    Client client(fake.address());
    // Joined before the first ASSERT, which would otherwise leave the test with the thread still
    // joinable, and destroying a joinable std::thread ends the program.
    server.join();
    ASSERT_TRUE(client.ok());
    auto first = client.next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id(), SIMCONNECT_RECV_ID_OPEN);
    // The good message ahead was handed out, the bad one is not. From then on a request reports
    // the pipe as broken, although in all cases but the last the other side is still open.
    EXPECT_FALSE(client.next(200ms));
    EXPECT_EQ(SimConnect_AddToDataDefinition(client.handle(), 1, "PLANE ALTITUDE", "feet"),
              simconnect::kStatusPipeBroken);
  }
}

// The first result other than "no message waiting" once nothing is left to hand out, polled.
HRESULT dispatchUntilGone(const Client& client, std::vector<DWORD>& handedOut) {
  // Bounds the polling. E_FAIL means only that nothing waits, so it is retried until the deadline
  // and then returned as it is. The caller's comparison then fails instead of the test hanging.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  for (;;) {
    SIMCONNECT_RECV* message = nullptr;
    DWORD size = 0;
    const HRESULT result = SimConnect_GetNextDispatch(client.handle(), &message, &size);
    if (result == S_OK) {
      // Adds to the caller's list without clearing it, so messages read before the call count as
      // well.
      handedOut.push_back(message->dwID);
    } else if (result != E_FAIL || std::chrono::steady_clock::now() >= deadline) {
      return result;
    } else {
      std::this_thread::yield();
    }
  }
}

// Every call on a connection whose simulator is gone says how it went: a quit message before the
// end of the stream is a simulator that exited, anything else one that crashed. What was received
// is handed out first; "no message waiting" stays E_FAIL while the simulator is there.
TEST(Session, CallsOnAConnectionWhoseSimulatorWentAnswerHowItWent) {
  const std::vector<std::byte> open =
      message(sizeof(SIMCONNECT_RECV_OPEN), SIMCONNECT_RECV_ID_OPEN, sizeof(SIMCONNECT_RECV_OPEN));
  const std::vector<std::byte> quit =
      message(sizeof(SIMCONNECT_RECV_QUIT), SIMCONNECT_RECV_ID_QUIT, sizeof(SIMCONNECT_RECV_QUIT));
  std::vector<std::byte> openThenQuit = open;
  openThenQuit.insert(openThenQuit.end(), quit.begin(), quit.end());
  const std::vector<DWORD> openOnly{SIMCONNECT_RECV_ID_OPEN};
  const std::vector<DWORD> openAndQuit{SIMCONNECT_RECV_ID_OPEN, SIMCONNECT_RECV_ID_QUIT};
  struct Case {
    const char* what;
    // An empty function selects the fake host, and the loop below tests for exactly that. The two
    // sources are needed because a real host does not end its stream on demand without a quit
    // message or a reset.
    std::function<void(SimHost&)> onHost;  // a real host; else the fake one sends `bytes` and closes
    std::vector<std::byte> bytes;
    std::vector<DWORD> handedOut;
    HRESULT result;
  };
  const Case cases[] = {
      {"the host quits",
       [](SimHost& host) { host.quit(); },
       {},
       openAndQuit,
       simconnect::kStatusPipeDisconnected},
      {"the host drops its clients (reset)",
       [](SimHost& host) { host.dropClients(); },
       {},
       openOnly,
       simconnect::kStatusPipeBroken},
      {"the stream ends without a quit message (a killed process)",
       {},
       open,
       openOnly,
       simconnect::kStatusPipeBroken},
      {"the stream ends after a quit message",
       {},
       openThenQuit,
       openAndQuit,
       simconnect::kStatusPipeDisconnected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<DWORD> handedOut;
    // Only one of the two is filled for a case. Both are declared ahead of the client, so the
    // client is destroyed first.
    std::optional<SimHost> host;
    std::optional<FakeHost> fake;
    std::thread server;
    std::string address;
    if (c.onHost) {
      host.emplace(manualOptions());
      address = host->address();
    } else {
      fake.emplace();
      address = fake->address();
      server = std::thread([&] { fake->serve(c.bytes, /*closeAfter=*/true); });
    }
    Client client(address);
    ASSERT_TRUE(client.ok());
    if (host) {
      ASSERT_TRUE(host->waitForClients(1));
      // With a real host the open message is read here, so that the E_FAIL check after it really
      // sees an empty queue. It goes into handedOut, which keeps the list comparable with the fake
      // host's cases, where polling collects every message.
      auto first = client.next();
      ASSERT_TRUE(first);
      handedOut.push_back(first->id());
      SIMCONNECT_RECV* message = nullptr;
      DWORD size = 0;
      EXPECT_EQ(SimConnect_GetNextDispatch(client.handle(), &message, &size), E_FAIL)
          << "connected, nothing waits";
      // Unanswered, so nothing but the open message comes before the end.
      EXPECT_EQ(SimConnect_AddToDataDefinition(client.handle(), 1, "PLANE ALTITUDE", "feet"), S_OK);
      c.onHost(*host);
    } else {
      // After the join the bytes are sent and the fake host's socket is closed, so polling meets a
      // stream that has already ended.
      server.join();
    }
    EXPECT_EQ(dispatchUntilGone(client, handedOut), c.result);
    EXPECT_EQ(handedOut, c.handedOut);
    // Every later call on the handle gives the same answer, until it is closed.
    SIMCONNECT_RECV* message = nullptr;
    DWORD size = 0;
    DWORD sendId = 0;
    EXPECT_EQ(SimConnect_GetNextDispatch(client.handle(), &message, &size), c.result);
    EXPECT_EQ(SimConnect_RequestDataOnSimObject(client.handle(), 1, 1, 0, SIMCONNECT_PERIOD_ONCE), c.result);
    EXPECT_EQ(SimConnect_AddToDataDefinition(client.handle(), 1, "PLANE ALTITUDE", "feet"), c.result);
    // This call asks for a number and sends nothing, yet it too reports the lost connection. Only
    // SimConnect_Close still returns S_OK.
    EXPECT_EQ(SimConnect_GetLastSentPacketID(client.handle(), &sendId), c.result);
    EXPECT_EQ(SimConnect_Close(client.handle()), S_OK);
    client.close();
  }
}

// A connection whose host reset it is found gone by a request as well, before any dispatch.
TEST(Session, ARequestFindsTheResetConnectionGone) {
  SimHost host(manualOptions());
  Client client(host.address());
  ASSERT_TRUE(client.ok());
  ASSERT_TRUE(host.waitForClients(1));
  ASSERT_EQ(host.dropClients(), 1u);
  EXPECT_EQ(host.command("clients"), "ok 0 clients");
  HRESULT result = S_OK;
  // The reset takes a moment to reach the client, and requests written before then still succeed.
  // The loop retries up to 1000 times with a pause of a millisecond and stops at the first
  // failure.
  for (int i = 0; i < 1000 && result == S_OK; ++i) {
    result = SimConnect_RequestDataOnSimObject(client.handle(), 1, 1, 0, SIMCONNECT_PERIOD_ONCE);
    if (result == S_OK) std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(result, simconnect::kStatusPipeBroken);
  // What arrived before the reset is still handed out, then the same answer.
  auto open = client.next(1s);
  ASSERT_TRUE(open);
  EXPECT_EQ(open->id(), SIMCONNECT_RECV_ID_OPEN);
  SIMCONNECT_RECV* message = nullptr;
  DWORD size = 0;
  EXPECT_EQ(SimConnect_GetNextDispatch(client.handle(), &message, &size), simconnect::kStatusPipeBroken);
  // The host goes on serving: a new connection is a new client.
  Client again(host.address());
  ASSERT_TRUE(again.ok());
  auto reopened = again.next();
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->id(), SIMCONNECT_RECV_ID_OPEN);
}

TEST(Session, AClientThatStopsReadingIsDroppedAndOthersCarryOn) {
  HostOptions options = manualOptions();
  // 1 << 20 is 1,048,576 bytes, the amount that may wait for one client before the host gives up
  // on it. A low limit keeps the number of frames needed small.
  options.maxQueuedBytes = 1u << 20;
  SimHost host(options);
  Client sleeper(host.address(), "sleeper");
  Client awake(host.address(), "awake");
  ASSERT_TRUE(sleeper.ok() && awake.ok());
  // 200 strings of 260 bytes: 52 KB a frame, which the sleeper never takes.
  for (int i = 0; i < 200; ++i)
    SimConnect_AddToDataDefinition(sleeper.handle(), 1, "TITLE", "", SIMCONNECT_DATATYPE_STRING260);
  // A period of one answer per visual frame turns the steps below into steady output: 200 * 260 =
  // 52,000 bytes a frame, 20.8 million over 400 frames.
  SimConnect_RequestDataOnSimObject(sleeper.handle(), 1, 1, 0, SIMCONNECT_PERIOD_VISUAL_FRAME);
  ASSERT_TRUE(processed(host, "sleeper", sleeper.lastSendId()));
  host.step(400);  // 20 MB: more than the socket buffers take and the 1 MiB this host lets a client hold
  // The sleeper never closes its handle. The host records dropping a client under the same
  // function name, which is what this waits for.
  EXPECT_TRUE(host.waitForCall(
      [](const CallRecord& c) { return c.clientName == "sleeper" && c.function == "SimConnect_Close"; }));
  EXPECT_EQ(host.clients().size(), 1u);
  EXPECT_TRUE(awake.barrier().size() >= 1u);  // its open message, and the marker answered
}

TEST(Session, HostGoingAwayLeavesItsLastMessagesReadable) {
  // Held by pointer so that the host can be destroyed while the client still exists.
  auto host = std::make_unique<SimHost>(manualOptions());
  Client client(host->address(), "left behind");
  ASSERT_TRUE(client.ok());
  ASSERT_TRUE(host->waitForClients(1));
  host.reset();  // quits: the quit message goes out before the socket closes
  auto open = client.next();
  ASSERT_TRUE(open);
  EXPECT_EQ(open->id(), SIMCONNECT_RECV_ID_OPEN);
  // next() and not nextOf(), so the quit message has to follow the open message directly. Both are
  // read after the host object is gone.
  auto quit = client.next();
  ASSERT_TRUE(quit);
  EXPECT_EQ(quit->id(), SIMCONNECT_RECV_ID_QUIT);
  EXPECT_FALSE(client.next(100ms));
}

}  // namespace
}  // namespace simhost::test
