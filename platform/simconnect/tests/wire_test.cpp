// The loopback protocol's framing and the host address the client accepts.
#include <gtest/gtest.h>

#include <cstdlib>

#include "connection.h"
#include "simconnect_wire.h"

namespace simconnect {
namespace {

// Sends one argument of each kind through Writer and back through Reader. 1.5 and -2.25 are exact
// in binary, so plain equality is the right check for them.
TEST(Wire, FramesCarryTheirSizeOperationSendIdAndArguments) {
  const std::vector<std::byte> block{std::byte{1}, std::byte{2}, std::byte{3}};
  auto frame = wire::Writer(wire::Op::kSetDataOnSimObject, 42)
                   .u32(7)
                   .f32(1.5f)
                   .f64(-2.25)
                   .str("PLANE")
                   .bytes(block)
                   .finish();
  // The size counts the header too: 12 bytes of header, then 4 + 4 + 8 for the numbers, 4 + 5 for
  // the string and 4 + 3 for the block make 44.
  ASSERT_EQ(wire::getU32(frame.data()), frame.size());
  EXPECT_EQ(wire::getU32(frame.data() + 4), static_cast<std::uint32_t>(wire::Op::kSetDataOnSimObject));
  EXPECT_EQ(wire::getU32(frame.data() + 8), 42u);
  // Reader knows nothing of the header, so the first 12 bytes are cut off before it sees the
  // frame.
  wire::Reader in{std::span<const std::byte>(frame).subspan(wire::kHeaderSize)};
  EXPECT_EQ(in.u32(), 7u);
  EXPECT_EQ(in.f32(), 1.5f);
  EXPECT_EQ(in.f64(), -2.25);
  EXPECT_EQ(in.str(), "PLANE");
  EXPECT_EQ(in.bytes(), block);
  EXPECT_TRUE(in.atEnd());
}

// The full body is 4 + 4 + 3 = 11 bytes and the reader is given 9. The string's length is consumed
// before its text is found to be short, and the failure then sticks, so atEnd is false as well.
TEST(Wire, ReadsPastTheEndFailAndStayFailed) {
  auto frame = wire::Writer(wire::Op::kAIRemoveObject, 1).u32(5).str("abc").finish();
  // Cut inside the string: its length says 3, one byte is there.
  wire::Reader in{std::span<const std::byte>(frame).subspan(wire::kHeaderSize, 4 + 4 + 1)};
  EXPECT_EQ(in.u32(), 5u);
  EXPECT_FALSE(in.str());
  EXPECT_FALSE(in.ok());
  EXPECT_FALSE(in.u32());
  EXPECT_FALSE(in.atEnd());
  // A length far beyond the body never reads out of bounds.
  std::vector<std::byte> lying(8);
  // Only four bytes follow this length, so the block must be refused before anything is allocated
  // or copied.
  wire::putU32(lying.data(), 0xFFFFFFF0u);
  wire::Reader liar(lying);
  EXPECT_FALSE(liar.bytes());
  EXPECT_EQ(wire::operationName(999), "");
  EXPECT_EQ(wire::operationName(static_cast<std::uint32_t>(wire::Op::kAICreateNonATCAircraftEx1)),
            "SimConnect_AICreateNonATCAircraft_EX1");
}

// Accepted text comes back as a bare numeric host: localhost is resolved to its IPv4 form and the
// IPv6 brackets are dropped.
TEST(Endpoint, OnlyLoopbackAddressesWithAPortAreTaken) {
  const std::pair<const char*, const char*> accepted[] = {{"127.0.0.1:50301", "127.0.0.1"},
                                                          {"127.1.2.3:1", "127.1.2.3"},
                                                          {"localhost:80", "127.0.0.1"},
                                                          {"[::1]:9", "::1"}};
  for (auto [text, host] : accepted) {
    auto endpoint = parseEndpoint(text);
    ASSERT_TRUE(endpoint) << text;
    EXPECT_EQ(endpoint->host, host);
  }
  // Covers foreign hosts, a missing, empty, zero or too large port (65535 is the limit), trailing
  // characters after the digits, and brackets without a colon.
  for (const char* text : {"10.0.0.1:50301", "example:80", "127.0.0.1", "127.0.0.1:", "127.0.0.1:0",
                           "127.0.0.1:65536", "127.0.0.1:12x", "[::2]:80", "[::1]80", ""}) {
    EXPECT_FALSE(parseEndpoint(text)) << text;
  }
}

// Sets SIMCONNECT_HOST for this process; nullptr removes it.
void setHostVariable(const char* value) {
#if defined(_WIN32)
  // An empty value removes the variable.
  ::_putenv_s("SIMCONNECT_HOST", value == nullptr ? "" : value);
#else
  // The last argument of setenv makes it overwrite, which the test below needs when it sets a
  // second address over the first.
  if (value == nullptr) {
    ::unsetenv("SIMCONNECT_HOST");
  } else {
    ::setenv("SIMCONNECT_HOST", value, 1);
  }
#endif
}

// The variable belongs to the whole process, so it is cleared first, in case the shell set it, and
// again at the end for later tests.
TEST(Endpoint, TheEnvironmentChoosesTheHostAndTheDefaultIsLoopback) {
  setHostVariable(nullptr);
  auto fallback = endpointFromEnvironment();
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->host, "127.0.0.1");
  EXPECT_EQ(fallback->port, simconnect::kDefaultPort);
  setHostVariable("127.0.0.1:4242");
  EXPECT_EQ(endpointFromEnvironment()->port, 4242);
  // A refused address gives no endpoint at all; it does not fall back to the default.
  setHostVariable("192.0.2.7:4242");
  EXPECT_FALSE(endpointFromEnvironment());
  setHostVariable(nullptr);
}

// The sizes follow from the field offsets: payloads start at 40 and 28, and an exception ends at
// 20 + 4 = 24. For kind 77 only the 12 bytes common to messages are required.
TEST(Messages, KindsHaveTheirHeaderAsSmallestSize) {
  EXPECT_EQ(minimumMessageSize(SIMCONNECT_RECV_ID_SIMOBJECT_DATA), 40u);
  EXPECT_EQ(minimumMessageSize(SIMCONNECT_RECV_ID_FACILITY_DATA), 40u);
  EXPECT_EQ(minimumMessageSize(SIMCONNECT_RECV_ID_EXCEPTION), 24u);
  EXPECT_EQ(minimumMessageSize(SIMCONNECT_RECV_ID_ENUMERATE_SIMOBJECT_AND_LIVERY_LIST), 28u);
  EXPECT_EQ(minimumMessageSize(77), 12u);
}

}  // namespace
}  // namespace simconnect
