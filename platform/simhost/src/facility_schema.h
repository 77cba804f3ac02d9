// The airport facility blocks a facility definition can open, their fields and field widths, and the
// names the airport files may use for coded values.
#ifndef SIMHOST_FACILITY_SCHEMA_H
#define SIMHOST_FACILITY_SCHEMA_H

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace simhost {

enum class FieldType { kFloat64, kFloat32, kInt32, kUInt32, kText };

struct Term {
  std::string_view name;
  std::int32_t value;
};

struct FieldInfo {
  std::string_view name;  // as in a facility definition: "PATTERN_ALTITUDE"
  FieldType type;
  std::uint32_t textWidth;           // bytes of a text field, NUL included
  std::string jsonKey;               // key in the airport file
  std::span<const Term> vocabulary;  // names the file may use instead of the number
  bool characterCode = false;        // a one-character text in the file stands for its code
  int countOf = -1;                  // a count of the children in that slot of the block
  bool truncate = false;             // longer texts are cut rather than refused
  double defaultNumber = 0;          // value when the file leaves the field out
};

struct BlockInfo {
  std::string_view name;     // "TAXI_PARKING"
  std::uint32_t dataType;    // facility data type of its records
  std::string_view jsonKey;  // key of its list (or object) under the parent in the airport file
  bool single = false;       // exactly one under each parent (runway pavements)
  std::vector<FieldInfo> fields;
  std::vector<int> children;  // child blocks by slot
};

std::uint32_t fieldWidth(const FieldInfo& field);

const BlockInfo& blockInfo(int block);
int airportBlock();
// Any block of that name, wherever it may be opened.
std::optional<int> findBlock(std::string_view name);
// The slot of the child block of that name under `parent`; nothing when it cannot be opened there.
std::optional<int> findChildSlot(int parent, std::string_view name);
std::optional<int> findField(int block, std::string_view name);

}  // namespace simhost

#endif  // SIMHOST_FACILITY_SCHEMA_H
