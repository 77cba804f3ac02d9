#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace aerohub {

// Why the simulator link could not do what was asked. Printed as the variant name followed by its
// value in parentheses, or by its fields in braces: "SimConnectException(3)",
// "ObjectMismatch { actual: \"AiCraftData\", expected: \"...AirplaneData\" }".
class SimConnectError {
 public:
  enum class Kind {
    SimConnectError,           // an API call returned a failure result
    SimConnectException,       // the simulator refused something (an exception message)
    UnimplementedMessageType,  // a message kind the link does not decode
    ObjectMismatch,            // a record conversion was given another record's message
    UnexpectedError,           // anything else, described by a text
  };

  SimConnectError() : SimConnectError(Kind::UnexpectedError, 0) {}

  static SimConnectError callFailed(std::int32_t result);
  static SimConnectError exception(std::uint32_t exceptionCode);
  static SimConnectError unimplementedMessageType(std::uint32_t receiveId);
  static SimConnectError objectMismatch(std::string actual, std::string expected);
  static SimConnectError unexpected(std::string text);

  Kind kind() const { return kind_; }
  // The result code, exception code or receive identifier; 0 for the variants that carry texts.
  std::int64_t code() const { return code_; }
  // ObjectMismatch: the carried name; UnexpectedError: the description.
  const std::string& text() const { return text_; }
  // ObjectMismatch: the name the conversion wanted.
  const std::string& expected() const { return expected_; }

  std::string toString() const;
  // A call on a connection whose simulator has gone, crashed or quit: nothing more comes from it.
  [[nodiscard]] bool connectionGone() const;

  bool operator==(const SimConnectError&) const = default;

 private:
  SimConnectError(Kind kind, std::int64_t code, std::string text = {}, std::string expected = {})
      : kind_(kind), code_(code), text_(std::move(text)), expected_(std::move(expected)) {}

  Kind kind_;
  std::int64_t code_;
  std::string text_;
  std::string expected_;
};

}  // namespace aerohub
