/*
 * Turns the values of a data definition into raw bytes and writes such bytes back into an object's
 * variables. resolveDatum has to accept a datum first, because packing and writing rely on the
 * variable and unit it fills in. packDatum then reads one value from the world, while writeBlock
 * and writeTagged walk a byte block and pass each value to writeDatum. datumSize sets the width of
 * a value in both directions, so a new type needs a size there as well as a case in the pack and
 * write switches.
 */
#include "data_definition.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "simconnect_api.h"
#include "text_util.h"

namespace simhost {
namespace {

template <typename T>
std::vector<std::byte> bytesOf(T value) {
  std::vector<std::byte> out(sizeof(T));
  std::memcpy(out.data(), &value, sizeof(T));
  return out;
}

// Copies instead of casting the pointer, because blocks have no padding: an INT32 followed by a
// FLOAT64 puts the double at offset 4, where a direct load would be misaligned.
template <typename T>
T read(const std::byte* data) {
  T value{};
  std::memcpy(&value, data, sizeof(T));
  return value;
}

// Relies on the string type constants being contiguous, from STRING8 up to STRING260.
bool isStringType(std::uint32_t type) {
  return type >= SIMCONNECT_DATATYPE_STRING8 && type <= SIMCONNECT_DATATYPE_STRING260;
}

// Writes one datum from `data` (datumSize(type) bytes); false when the object refused it.
bool writeDatum(World& world, SimObject& object, const Datum& datum, const std::byte* data) {
  if (datum.type == SIMCONNECT_DATATYPE_INITPOSITION) {
    const auto raw = read<SIMCONNECT_DATA_INITPOSITION>(data);
    // Any nonzero OnGround counts as true. The airspeed cast is explicit because braces reject an
    // implicit integer to floating point conversion.
    InitPosition position{raw.Latitude, raw.Longitude, raw.Altitude,      raw.Pitch,
                          raw.Bank,     raw.Heading,   raw.OnGround != 0, static_cast<double>(raw.Airspeed)};
    world.place(object, position);
    return true;
  }
  if (isStringType(datum.type)) {
    const std::size_t size = datumSize(datum.type);
    const auto* text = reinterpret_cast<const char*>(data);
    // The text need not be terminated: eight characters in a STRING8 are all taken, and otherwise
    // it ends at the first zero byte.
    return world.writeString(object, *datum.variable, std::string_view(text, ::strnlen(text, size))) ==
           Access::kOk;
  }
  double value = 0;
  switch (datum.type) {
    case SIMCONNECT_DATATYPE_INT32:
      value = read<std::int32_t>(data);
      break;
    case SIMCONNECT_DATATYPE_INT64:
      value = static_cast<double>(read<std::int64_t>(data));
      break;
    case SIMCONNECT_DATATYPE_FLOAT32:
      value = read<float>(data);
      break;
    default:
      value = read<double>(data);
  }
  return world.writeNumber(object, *datum.variable, datum.unit, value) == Access::kOk;
}

}  // namespace

std::size_t datumSize(std::uint32_t type) {
  switch (type) {
    case SIMCONNECT_DATATYPE_INT32:
    case SIMCONNECT_DATATYPE_FLOAT32:
      return 4;
    case SIMCONNECT_DATATYPE_INT64:
    case SIMCONNECT_DATATYPE_FLOAT64:
    case SIMCONNECT_DATATYPE_STRING8:
      return 8;
    case SIMCONNECT_DATATYPE_STRING32:
      return 32;
    case SIMCONNECT_DATATYPE_STRING64:
      return 64;
    case SIMCONNECT_DATATYPE_STRING128:
      return 128;
    case SIMCONNECT_DATATYPE_STRING256:
      return 256;
    case SIMCONNECT_DATATYPE_STRING260:
      return 260;
    case SIMCONNECT_DATATYPE_INITPOSITION:
      return sizeof(SIMCONNECT_DATA_INITPOSITION);
    default:
      return 0;
  }
}

// Checks run from cheap to specific and stop at the first failure. Text variables need a string
// type and numeric ones a numeric type; a unit name given for a text variable is ignored. With no
// unit name, unit keeps its null default. Local variables accept any unit that findUnit knows,
// since only the others have a catalogue entry to compare with.
DatumCheck resolveDatum(Datum& datum) {
  if (datumSize(datum.type) == 0) return DatumCheck::kBadType;
  if (datum.type == SIMCONNECT_DATATYPE_INITPOSITION) return DatumCheck::kOk;  // the name is not looked at
  datum.variable = parseVariable(datum.name);
  if (!datum.variable) return DatumCheck::kUnknownVariable;
  if (datum.variable->isText() != isStringType(datum.type)) return DatumCheck::kBadType;
  if (datum.variable->isText() || datum.unitName.empty()) return DatumCheck::kOk;
  datum.unit = findUnit(datum.unitName);
  if (datum.unit == nullptr) return DatumCheck::kUnknownUnit;
  if (!datum.variable->isLocal() && unitFor(*datum.variable->info, datum.unit) == nullptr) {
    return DatumCheck::kIncompatibleUnit;
  }
  return DatumCheck::kOk;
}

std::size_t DataDefinition::size() const {
  std::size_t total = 0;
  for (const Datum& datum : datums) total += datumSize(datum.type);
  return total;
}

std::vector<std::byte> packDatum(const World& world, const SimObject& object, const Datum& datum) {
  if (datum.type == SIMCONNECT_DATATYPE_INITPOSITION) {
    const InitPosition p = world.position(object);
    SIMCONNECT_DATA_INITPOSITION raw{
        p.latitude, p.longitude, p.altitudeFeet,       p.pitch,
        p.bank,     p.heading,   p.onGround ? 1u : 0u, saturate<std::uint32_t>(p.airspeed)};
    return bytesOf(raw);
  }
  if (isStringType(datum.type)) {
    std::vector<std::byte> out(datumSize(datum.type));
    const std::string text = world.readString(object, *datum.variable);
    // The buffer starts zeroed and its last byte is never written, so the text is always
    // terminated: a STRING8 carries at most 7 characters.
    std::memcpy(out.data(), text.data(), std::min(text.size(), out.size() - 1));
    return out;
  }
  // Starts at 0, which is what gets packed if the read leaves it untouched.
  double value = 0;
  world.readNumber(object, *datum.variable, datum.unit, value);
  switch (datum.type) {
    case SIMCONNECT_DATATYPE_INT32:
      return bytesOf(saturate<std::int32_t>(value));
    case SIMCONNECT_DATATYPE_INT64:
      return bytesOf(saturate<std::int64_t>(value));
    case SIMCONNECT_DATATYPE_FLOAT32:
      return bytesOf(static_cast<float>(value));
    default:
      return bytesOf(value);
  }
}

// The block must hold at least definition.size() bytes. INT32, FLOAT64 and STRING8 lie at offsets
// 0, 4 and 12, 20 bytes in all. A refused datum does not stop the walk: its bytes are skipped and
// later datums are still written.
std::optional<std::size_t> writeBlock(World& world, SimObject& object, const DataDefinition& definition,
                                      std::span<const std::byte> block) {
  std::optional<std::size_t> refused;
  std::size_t offset = 0;
  for (std::size_t i = 0; i < definition.datums.size(); ++i) {
    const Datum& datum = definition.datums[i];
    if (!writeDatum(world, object, datum, block.data() + offset) && !refused) refused = i;
    offset += datumSize(datum.type);
  }
  return refused;
}

// An empty outer optional means the list did not parse; an empty inner one means that no datum was
// refused, which is also the result for an empty list. Pairs ahead of a malformed one have already
// been written by then.
std::optional<std::optional<std::size_t>> writeTagged(World& world, SimObject& object,
                                                      const DataDefinition& definition,
                                                      std::span<const std::byte> list) {
  std::optional<std::size_t> refused;
  std::size_t offset = 0;
  while (offset < list.size()) {
    if (list.size() - offset < 4) return std::nullopt;
    const auto id = read<std::uint32_t>(list.data() + offset);
    offset += 4;
    std::optional<std::size_t> index;
    // A datum without an id of its own answers to its position, and the first match wins. With ids
    // UNUSED and 7, the list may name 0 and 7.
    for (std::size_t i = 0; i < definition.datums.size() && !index; ++i) {
      const std::uint32_t datumId = definition.datums[i].datumId == SIMCONNECT_UNUSED
                                        ? static_cast<std::uint32_t>(i)
                                        : definition.datums[i].datumId;
      if (datumId == id) index = i;
    }
    if (!index) return std::nullopt;
    const Datum& datum = definition.datums[*index];
    if (list.size() - offset < datumSize(datum.type)) return std::nullopt;
    if (!writeDatum(world, object, datum, list.data() + offset) && !refused) refused = *index;
    offset += datumSize(datum.type);
  }
  return refused;
}

}  // namespace simhost
