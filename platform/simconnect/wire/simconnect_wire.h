// The loopback protocol between the client library and the simulator host.
//
// Client to host: frames of [u32 frame size][u32 operation][u32 send id][body], all little-endian,
// the size counting the whole frame. The first frame is Hello (magic, protocol version, client name);
// the body of the others holds the call's arguments in call order: u32, f32, f64, strings as
// [u32 length][bytes] (no NUL), byte blocks likewise.
// Host to client: the received messages themselves; their dwSize field is the frame size.
#ifndef SIMCONNECT_WIRE_H
#define SIMCONNECT_WIRE_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace simconnect::wire {

inline constexpr std::uint32_t kMagic = 0x48534353;  // "SCSH"
inline constexpr std::uint32_t kProtocolVersion = 1;
inline constexpr std::size_t kHeaderSize = 12;
inline constexpr std::size_t kMaxRequestSize = 1u << 20;

enum class Op : std::uint32_t {
  kHello = 1,
  kAddToDataDefinition = 2,
  kRequestDataOnSimObject = 3,
  kSetDataOnSimObject = 4,
  kAddToFacilityDefinition = 5,
  kRequestFacilityData = 6,
  kMapClientEventToSimEvent = 7,
  kTransmitClientEvent = 8,
  kAddClientEventToNotificationGroup = 9,
  kAICreateNonATCAircraft = 10,
  kAICreateNonATCAircraftEx1 = 11,
  kAICreateSimulatedObject = 12,
  kAICreateParkedATCAircraft = 13,
  kAIReleaseControl = 14,
  kAIRemoveObject = 15,
  kEnumerateSimObjectsAndLiveries = 16,
};

// The client function an operation stands for ("SimConnect_AddToDataDefinition"); "" when unknown.
std::string_view operationName(std::uint32_t op);

// Builds one request frame.
class Writer {
 public:
  Writer(Op op, std::uint32_t sendId);
  Writer& u32(std::uint32_t value);
  Writer& f32(float value);
  Writer& f64(double value);
  Writer& str(std::string_view value);
  Writer& bytes(std::span<const std::byte> value);
  // The frame with its size filled in; the writer is left empty.
  std::vector<std::byte> finish();

 private:
  std::vector<std::byte> frame_;
};

// Reads a frame body; a read past the end fails and every later read fails too.
class Reader {
 public:
  explicit Reader(std::span<const std::byte> body) : body_(body) {}
  std::optional<std::uint32_t> u32();
  std::optional<float> f32();
  std::optional<double> f64();
  std::optional<std::string> str();
  std::optional<std::vector<std::byte>> bytes();
  [[nodiscard]] bool ok() const { return ok_; }
  [[nodiscard]] bool atEnd() const { return ok_ && pos_ == body_.size(); }

 private:
  std::optional<std::span<const std::byte>> take(std::size_t count);
  std::span<const std::byte> body_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

void putU32(std::byte* out, std::uint32_t value);
std::uint32_t getU32(const std::byte* in);

}  // namespace simconnect::wire

#endif  // SIMCONNECT_WIRE_H
