/*
 * Encodes calls as length-prefixed frames and decodes their bodies. A Writer starts its buffer
 * with a header whose size is still zero, appends arguments in call order, and finish writes the
 * real size and hands the buffer over. A Reader walks a body without its header; its typed reads
 * all go through take, which checks the remaining length and moves the position. No type tags are
 * sent, so reads must come in the same order and with the same types as the writes.
 */
#include "simconnect_wire.h"

#include <bit>
#include <cstring>

namespace simconnect::wire {
namespace {

// Values are copied as they lie in memory, with no byte swapping, so a big-endian build has to
// stop here.
static_assert(std::endian::native == std::endian::little, "the wire format is the host's byte order");

// The type of T alone decides how many bytes go out. Callers must pass the exact wire type: a
// std::size_t passed by mistake would write eight bytes on a 64-bit build where the reader takes
// four.
template <typename T>
void append(std::vector<std::byte>& out, T value) {
  const auto* bytes = reinterpret_cast<const std::byte*>(&value);
  out.insert(out.end(), bytes, bytes + sizeof(T));
}

}  // namespace

// Any number may be passed: Op has a fixed underlying type, so the cast is valid even for values
// without an enumerator, and those drop through the switch to "". Without a default label,
// compilers can warn when a new Op has no name here.
std::string_view operationName(std::uint32_t op) {
  switch (static_cast<Op>(op)) {
    case Op::kHello:
      return "SimConnect_Open";
    case Op::kAddToDataDefinition:
      return "SimConnect_AddToDataDefinition";
    case Op::kRequestDataOnSimObject:
      return "SimConnect_RequestDataOnSimObject";
    case Op::kSetDataOnSimObject:
      return "SimConnect_SetDataOnSimObject";
    case Op::kAddToFacilityDefinition:
      return "SimConnect_AddToFacilityDefinition";
    case Op::kRequestFacilityData:
      return "SimConnect_RequestFacilityData";
    case Op::kMapClientEventToSimEvent:
      return "SimConnect_MapClientEventToSimEvent";
    case Op::kTransmitClientEvent:
      return "SimConnect_TransmitClientEvent";
    case Op::kAddClientEventToNotificationGroup:
      return "SimConnect_AddClientEventToNotificationGroup";
    case Op::kAICreateNonATCAircraft:
      return "SimConnect_AICreateNonATCAircraft";
    case Op::kAICreateNonATCAircraftEx1:
      return "SimConnect_AICreateNonATCAircraft_EX1";
    case Op::kAICreateSimulatedObject:
      return "SimConnect_AICreateSimulatedObject";
    case Op::kAICreateParkedATCAircraft:
      return "SimConnect_AICreateParkedATCAircraft";
    case Op::kAIReleaseControl:
      return "SimConnect_AIReleaseControl";
    case Op::kAIRemoveObject:
      return "SimConnect_AIRemoveObject";
    case Op::kEnumerateSimObjectsAndLiveries:
      return "SimConnect_EnumerateSimObjectsAndLiveries";
  }
  return "";
}

// memcpy is used because a position in a frame need not be aligned; after a five-byte string, the
// next number starts at an odd offset.
void putU32(std::byte* out, std::uint32_t value) {
  std::memcpy(out, &value, sizeof value);
}

std::uint32_t getU32(const std::byte* in) {
  std::uint32_t value;
  std::memcpy(&value, in, sizeof value);
  return value;
}

Writer::Writer(Op op, std::uint32_t sendId) {
  frame_.reserve(64);
  // Holds the place of the frame size, which is known only in finish.
  append<std::uint32_t>(frame_, 0);
  append(frame_, static_cast<std::uint32_t>(op));
  append(frame_, sendId);
}

Writer& Writer::u32(std::uint32_t value) {
  append(frame_, value);
  return *this;
}

Writer& Writer::f32(float value) {
  append(frame_, value);
  return *this;
}

Writer& Writer::f64(double value) {
  append(frame_, value);
  return *this;
}

Writer& Writer::str(std::string_view value) {
  // The length counts bytes and no NUL follows, so "PLANE" takes 4 + 5 = 9 bytes and text may
  // contain NULs.
  append(frame_, static_cast<std::uint32_t>(value.size()));
  const auto* bytes = reinterpret_cast<const std::byte*>(value.data());
  frame_.insert(frame_.end(), bytes, bytes + value.size());
  return *this;
}

Writer& Writer::bytes(std::span<const std::byte> value) {
  append(frame_, static_cast<std::uint32_t>(value.size()));
  frame_.insert(frame_.end(), value.begin(), value.end());
  return *this;
}

std::vector<std::byte> Writer::finish() {
  putU32(frame_.data(), static_cast<std::uint32_t>(frame_.size()));
  // The explicit move is needed because frame_ is a member; a plain return would copy it. The size
  // has to be written before this.
  return std::move(frame_);
}

std::optional<std::span<const std::byte>> Reader::take(std::size_t count) {
  // pos_ never passes the end, so the subtraction cannot wrap, whereas pos_ + count could for a
  // huge count. With 9 bytes and pos_ at 8, a request for 3 fails.
  if (!ok_ || body_.size() - pos_ < count) {
    ok_ = false;
    return std::nullopt;
  }
  auto part = body_.subspan(pos_, count);
  pos_ += count;
  return part;
}

std::optional<std::uint32_t> Reader::u32() {
  auto part = take(4);
  if (!part) return std::nullopt;
  return getU32(part->data());
}

std::optional<float> Reader::f32() {
  auto part = take(4);
  if (!part) return std::nullopt;
  float value;
  std::memcpy(&value, part->data(), sizeof value);
  return value;
}

std::optional<double> Reader::f64() {
  auto part = take(8);
  if (!part) return std::nullopt;
  double value;
  std::memcpy(&value, part->data(), sizeof value);
  return value;
}

// A zero length yields an empty string, distinct from nullopt for a failed read. The text is
// copied, so it outlives the buffer behind the body.
std::optional<std::string> Reader::str() {
  auto length = u32();
  if (!length) return std::nullopt;
  auto part = take(*length);
  if (!part) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(part->data()), part->size());
}

std::optional<std::vector<std::byte>> Reader::bytes() {
  auto length = u32();
  if (!length) return std::nullopt;
  auto part = take(*length);
  if (!part) return std::nullopt;
  return std::vector<std::byte>(part->begin(), part->end());
}

}  // namespace simconnect::wire
