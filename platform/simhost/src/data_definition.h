// Client data definitions: datums resolved against the variable catalogue, packed into blocks in
// datum order without padding, and blocks written back into an object's variables.
#ifndef SIMHOST_DATA_DEFINITION_H
#define SIMHOST_DATA_DEFINITION_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "world.h"

namespace simhost {

// Bytes of one datum of that type; 0 for a type the host does not take.
std::size_t datumSize(std::uint32_t type);

struct Datum {
  std::string name;
  std::string unitName;
  std::uint32_t type = 0;
  float epsilon = 0;
  std::uint32_t datumId = 0;
  std::optional<VariableRef> variable;  // empty for the initial position
  const Unit* unit = nullptr;           // nullptr: the variable's own unit
};

enum class DatumCheck { kOk, kUnknownVariable, kUnknownUnit, kIncompatibleUnit, kBadType };
// Resolves the datum's variable and unit and checks that its type suits the variable.
DatumCheck resolveDatum(Datum& datum);

struct DataDefinition {
  std::vector<Datum> datums;
  bool refused = false;  // a datum was refused: requests and writes on it are refused too
  [[nodiscard]] std::size_t size() const;
};

// One datum's bytes for the object's current value.
std::vector<std::byte> packDatum(const World& world, const SimObject& object, const Datum& datum);

// Writes one block (or tagged list) into the object. Returns the index of the first datum the object
// refused (read-only variable), or nothing when every datum was written.
std::optional<std::size_t> writeBlock(World& world, SimObject& object, const DataDefinition& definition,
                                      std::span<const std::byte> block);
// Tagged form: (datum id, value) pairs. Nothing when the list does not parse.
std::optional<std::optional<std::size_t>> writeTagged(World& world, SimObject& object,
                                                      const DataDefinition& definition,
                                                      std::span<const std::byte> list);

}  // namespace simhost

#endif  // SIMHOST_DATA_DEFINITION_H
