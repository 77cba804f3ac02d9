// Decoding of raw simulator messages into notifications and errors, from crafted bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/logger.h"
#include "sim_types/facility_record.h"
#include "simconnect/sim_connect.h"
#include "support/log_capture.h"
#include "support/raw_message.h"

namespace aerohub {
namespace {

using testing::ByteBuilder;
using testing::facilityDataMessage;
using testing::LogCapture;
using testing::objectDataMessage;
using testing::rawMessage;

// The log at trace level, so that the trace lines can be seen too.
struct TraceCapture : LogCapture {
  // The base constructor runs first, so the level is set on the logger that is the default once
  // the capture is in place.
  TraceCapture() { spdlog::default_logger()->set_level(spdlog::level::trace); }
};

// The link with the record modules' kind names, as the collector opens it.
DispatchResult decode(std::span<const std::byte> message) {
  // The decoder receives the number-to-name lookup as an argument, and so it holds no facility
  // table of its own.
  return decodeDispatch(message, facilityKindName);
}

// Makes n bytes in which each byte is its own index, wrapping to 0 after 255.
std::vector<std::byte> block(std::size_t n) {
  std::vector<std::byte> b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::byte>(i);
  return b;
}

// Open and quit each leave a trace line, but the end of facility data leaves none, which the exact
// comparison of the log proves.
TEST(Dispatch, LifecycleMessagesAndTheirTraceLines) {
  TraceCapture log;
  auto open = decode(rawMessage(2, ByteBuilder().text("Sim", 256).u32(0).u32(0)));
  // There are two layers to test: the decode may fail, and a successful one may still hold no
  // notification. Both must be checked before the value is dereferenced.
  ASSERT_TRUE(open && open.value());
  EXPECT_TRUE(std::holds_alternative<notification::Open>(*open.value()));
  auto quit = decode(rawMessage(3));
  ASSERT_TRUE(quit && quit.value());
  EXPECT_TRUE(std::holds_alternative<notification::Quit>(*quit.value()));
  auto end = decode(rawMessage(29, ByteBuilder().u32(9)));
  ASSERT_TRUE(end && end.value());
  EXPECT_TRUE(std::holds_alternative<notification::FacilityDataEnd>(*end.value()));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"trace Received SIMCONNECT_RECV_OPEN",
                                                   "trace Received SIMCONNECT_RECV_QUIT"}));
}

// Some messages are valid but of no interest. They succeed with an empty optional, so a caller can
// skip them without treating them as errors.
TEST(Dispatch, MessagesThatCarryNothingForTheBridge) {
  TraceCapture log;
  auto none = decode(rawMessage(0));
  ASSERT_TRUE(none);
  EXPECT_FALSE(none.value());
  // The message is dropped, yet its arrival is still traced.
  auto byTypeMessage = rawMessage(9, ByteBuilder().u32(7).u32(1).u32(300).u32(0).u32(1).u32(1).u32(1));
  auto bt = decode(byTypeMessage);
  ASSERT_TRUE(bt);
  EXPECT_FALSE(bt.value());
  EXPECT_TRUE(log.contains("trace Received SIMCONNECT_RECV_SIMOBJECT_DATA_BYTYPE"));
}

TEST(Dispatch, ExceptionBecomesAnErrorWithItsWarnLine) {
  LogCapture log;
  // The 12-byte header and three 32-bit fields make the 24 bytes that the log line shows as
  // dwSize.
  auto result = decode(rawMessage(1, ByteBuilder().u32(3).u32(7).u32(2)));
  ASSERT_FALSE(result);
  // The error keeps only the exception number. The send id and index appear in the log line alone.
  EXPECT_EQ(result.error(), SimConnectError::exception(3));
  EXPECT_EQ(result.error().toString(), "SimConnectException(3)");
  EXPECT_EQ(
      log.lines(),
      (std::vector<std::string>{
          "warning Received SIMCONNECT_RECV_EXCEPTION { _base: SIMCONNECT_RECV { dwSize: 24, dwVersion: 1, "
          "dwID: 1 }, dwException: 3, dwSendID: 7, dwIndex: 2 }"}));
}

// An unknown message kind is an error, unlike a known kind that carries nothing, and it is logged
// as a warning with its number.
TEST(Dispatch, UnhandledKindsAreErrorsWithTheirWarnLine) {
  for (std::uint32_t id : {4U, 12U, 38U, 99U}) {
    // A new capture for each id means that the log comparison sees just the line of this round.
    LogCapture log;
    auto result = decode(rawMessage(id, ByteBuilder().u32(0).u32(0).u32(0)));
    ASSERT_FALSE(result) << id;
    EXPECT_EQ(result.error().toString(), "UnimplementedMessageType(" + std::to_string(id) + ")");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"warning Received unhandled notification ID: " +
                                                     std::to_string(id)}));
  }
}

TEST(Dispatch, ObjectDataNamesTheRecordAndPointsAtByte40) {
  struct Case {
    std::uint32_t requestId;
    std::uint32_t definitionId;
    std::string_view name;
    std::optional<std::uint32_t> slot;
  };
  // The definition id alone decides the name, and only 500 gives a slot. The slot is the request
  // id minus 500 in unsigned 32-bit arithmetic: 749 gives 249, while 499 wraps to 4294967295 and 0
  // to 4294966796. The decoder applies no limit, so callers must check the slot against their own
  // range.
  const Case cases[] = {
      {333, 300, "AirplaneData", std::nullopt},
      {500, 500, "AiCraftData", 0U},
      {749, 500, "AiCraftData", 249U},
      {750, 500, "AiCraftData", 250U},
      {499, 500, "AiCraftData", 4294967295U},  // below the first AI request: wraps
      {0, 500, "AiCraftData", 4294966796U},
      {500, 501, "AirplaneData", std::nullopt},  // only definition 500 is AI data
  };
  const auto payload = block(64);
  for (const auto& c : cases) {
    const auto message = objectDataMessage(c.requestId, c.definitionId, payload);
    auto result = decode(message);
    ASSERT_TRUE(result && result.value()) << c.requestId;
    const auto& object = std::get<notification::Object>(*result.value());
    EXPECT_EQ(object.name, c.name);
    EXPECT_EQ(object.slot, c.slot) << c.requestId;
    // The data is a view into the message, not a copy, so the message must outlive the
    // notification. That is why it is held in a variable here.
    EXPECT_EQ(object.data.data(), message.data() + 40);
    EXPECT_EQ(object.data.size(), 64U);
  }
}

// The type number in the message is turned into the kind name that the record decoders accept. The
// record again starts at byte 40 and is a view into the message.
TEST(Dispatch, FacilityRecordsAreNamedByTheirType) {
  const std::pair<std::uint32_t, std::string_view> cases[] = {
      {0, "FacilityData"},     {1, "RunwayData"}, {15, "GateData"}, {23, "PavementData"},
      {28, "GateAirlineData"}, {10, "SidData"},   {11, "StarData"},
  };
  const auto payload = block(12);
  for (const auto& [type, name] : cases) {
    const auto message = facilityDataMessage(type, payload);
    auto result = decode(message);
    ASSERT_TRUE(result && result.value()) << type;
    const auto& record = std::get<notification::DataObject>(*result.value());
    EXPECT_EQ(record.kind, name);
    EXPECT_EQ(record.data.data(), message.data() + 40);
    EXPECT_EQ(record.data.size(), 12U);
  }
}

// An unknown record type is skipped, not failed: the result succeeds without a notification, so
// one odd record does not end the stream. The notice goes to standard output and leaves the log
// empty.
TEST(Dispatch, FacilityTypeWithoutKindWritesTheStandardOutputLineAndGivesNoMessage) {
  LogCapture log;
  for (std::uint32_t type : {4U, 18U, 29U}) {
    ::testing::internal::CaptureStdout();
    auto result = decode(facilityDataMessage(type, block(8)));
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(result) << type;
    EXPECT_FALSE(result.value());
    EXPECT_EQ(out, "Unable to convert recv id facility data_type: " + std::to_string(type) +
                       " into Facility or Runway\n");
  }
  EXPECT_TRUE(log.lines().empty());
  // The next message decodes normally.
  auto next = decode(facilityDataMessage(1, block(68)));
  // Only the presence of a notification is checked, because the message was a temporary and the
  // view into it is no longer valid.
  ASSERT_TRUE(next && next.value());
}

TEST(Dispatch, MessagesTooShortForTheirKindAreErrorsNotReads) {
  // One byte less than the 12-byte header, so not even the message id can be read.
  const std::vector<std::byte> tiny(11);
  auto header = decode(tiny);
  ASSERT_FALSE(header);
  EXPECT_EQ(header.error().kind(), SimConnectError::Kind::UnexpectedError);

  auto data = rawMessage(8, ByteBuilder().u32(333).u32(1).u32(300));  // 24 bytes, data would start at 40
  auto shortData = decode(data);
  ASSERT_FALSE(shortData);
  EXPECT_EQ(shortData.error().toString(),
            "UnexpectedError(\"message of 24 bytes is too short for receive id 8\")");

  // An exception needs three fields after the header and has one here. The facility message below
  // it is likewise cut off before its data.
  EXPECT_FALSE(decode(rawMessage(1, ByteBuilder().u32(3))));
  EXPECT_FALSE(decode(rawMessage(28, ByteBuilder().u32(1).u32(1))));

  // Exactly the header of object data: an empty block, which the record conversions refuse.
  auto empty = decode(objectDataMessage(333, 300, {}));
  // Forty bytes are enough for the header, so the decoder accepts the message. Rejecting an empty
  // block is left to the later conversion.
  ASSERT_TRUE(empty && empty.value());
  EXPECT_TRUE(std::get<notification::Object>(*empty.value()).data.empty());
}

// These texts are compared whole. Call failures print as signed decimals, and text arguments are
// put in quotes with inner quotes and backslashes escaped.
TEST(SimConnectErrorText, EveryVariantInItsPrintedForm) {
  const std::pair<SimConnectError, std::string> cases[] = {
      {SimConnectError::callFailed(-2147467259), "SimConnectError(-2147467259)"},
      {SimConnectError::exception(30), "SimConnectException(30)"},
      {SimConnectError::unimplementedMessageType(4), "UnimplementedMessageType(4)"},
      {SimConnectError::objectMismatch("AiCraftData", "aerohub::sim_types::airplane_data::AirplaneData"),
       "ObjectMismatch { actual: \"AiCraftData\", expected: "
       "\"aerohub::sim_types::airplane_data::AirplaneData\" }"},
      {SimConnectError::unexpected("failed to create CString"),
       "UnexpectedError(\"failed to create CString\")"},
      {SimConnectError::unexpected(R"(a "quoted" \ text)"), R"(UnexpectedError("a \"quoted\" \\ text"))"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(error.toString(), text);
}

// At the bridge's configured level the trace lines never reach the log file; the warn lines do.
TEST(Dispatch, OnlyTheWarnLinesReachTheLogFile) {
  // The process id keeps test runs at the same time from sharing a directory.
  const auto dir =
      std::filesystem::temp_directory_path() / ("aerohub-dispatch-" + std::to_string(::getpid()));
  // Opening the logger replaces the process-wide default, so the old one is kept and put back for
  // the tests that follow.
  const auto previous = spdlog::default_logger();
  ASSERT_TRUE(openLogger(dir / "corvane.log", {.console = false}));
  (void)decode(rawMessage(2, ByteBuilder().text("Sim", 256)));
  (void)decode(objectDataMessage(333, 300, block(8)));
  (void)decode(rawMessage(4, ByteBuilder().u32(0).u32(1).u32(2)));
  (void)decode(rawMessage(3));
  // Buffered lines must be on disk before the file is read below.
  spdlog::default_logger()->flush();
  spdlog::set_default_logger(previous);
  std::ifstream in(dir / "corvane.log");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().find("SIMCONNECT_RECV_OPEN"), std::string::npos) << text.str();
  EXPECT_EQ(text.str().find("SIMCONNECT_RECV_SIMOBJECT_DATA"), std::string::npos);
  EXPECT_EQ(text.str().find("SIMCONNECT_RECV_QUIT"), std::string::npos);
  // This line also proves that the log was written at all. Without it, the three absences above
  // would hold for an empty file too.
  EXPECT_NE(text.str().find("Received unhandled notification ID: 4"), std::string::npos) << text.str();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace aerohub
