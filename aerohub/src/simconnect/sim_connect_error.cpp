/*
 * Builds, prints and classifies the errors of the simulator link, and cuts a record's bytes out of
 * an object message. The factories keep the variants apart: the numeric kinds fill only the code,
 * the others leave it 0 and fill the texts. toString and connectionGone then go by the kind before
 * they use either.
 */
#include "simconnect/sim_connect_error.h"

#include <string_view>

#include "simconnect/notification.h"
#include "simconnect_limits.h"

namespace aerohub {
namespace {

// Escapes only quotes and backslashes, so a"b prints as "a\"b"; other bytes, line breaks included,
// pass unchanged.
std::string inQuotes(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

}  // namespace

// The signed result keeps its sign in the 64-bit code: 0x80004005 prints as -2147467259, whereas
// exception codes and receive ids are unsigned and never print negative.
SimConnectError SimConnectError::callFailed(std::int32_t result) {
  return {Kind::SimConnectError, result};
}
SimConnectError SimConnectError::exception(std::uint32_t exceptionCode) {
  return {Kind::SimConnectException, exceptionCode};
}
SimConnectError SimConnectError::unimplementedMessageType(std::uint32_t receiveId) {
  return {Kind::UnimplementedMessageType, receiveId};
}
SimConnectError SimConnectError::objectMismatch(std::string actual, std::string expected) {
  return {Kind::ObjectMismatch, 0, std::move(actual), std::move(expected)};
}
SimConnectError SimConnectError::unexpected(std::string text) {
  return {Kind::UnexpectedError, 0, std::move(text)};
}

std::string SimConnectError::toString() const {
  switch (kind_) {
    case Kind::SimConnectError:
      return "SimConnectError(" + std::to_string(code_) + ")";
    case Kind::SimConnectException:
      return "SimConnectException(" + std::to_string(code_) + ")";
    case Kind::UnimplementedMessageType:
      return "UnimplementedMessageType(" + std::to_string(code_) + ")";
    case Kind::ObjectMismatch:
      return "ObjectMismatch { actual: " + inQuotes(text_) + ", expected: " + inQuotes(expected_) + " }";
    case Kind::UnexpectedError:
      return "UnexpectedError(" + inQuotes(text_) + ")";
  }
  return "UnexpectedError(\"unknown error\")";
}

bool SimConnectError::connectionGone() const {
  // The kind is tested first because an exception code or receive id could equal one of the status
  // numbers without meaning a lost connection.
  return kind_ == Kind::SimConnectError &&
         (code_ == simconnect::kStatusPipeBroken || code_ == simconnect::kStatusPipeDisconnected);
}

Result<std::span<const std::byte>, SimConnectError> recordBytes(const notification::Object& object,
                                                                std::string_view qualifiedName,
                                                                std::size_t size) {
  // The qualified name may carry a prefix before the message's name, but not the other way round.
  // Testing the name before the size reports a wrong record as a mismatch even when it is also too
  // short.
  if (!qualifiedName.ends_with(object.name)) {
    return SimConnectError::objectMismatch(std::string(object.name), std::string(qualifiedName));
  }
  if (object.data.size() < size) {
    return SimConnectError::unexpected(std::string(object.name) + " needs " + std::to_string(size) +
                                       " bytes, the message carries " + std::to_string(object.data.size()));
  }
  // Extra bytes are dropped: 300 carried for a size of 256 gives the first 256. The span still
  // points into the message buffer.
  return object.data.first(size);
}

}  // namespace aerohub
