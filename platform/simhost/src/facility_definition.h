// A client's facility definition: the field paths it added, checked against the schema and kept as
// a tree of opened blocks, each with its fields in the order they were added.
#ifndef SIMHOST_FACILITY_DEFINITION_H
#define SIMHOST_FACILITY_DEFINITION_H

#include <memory>
#include <string_view>
#include <vector>

namespace simhost {

struct FacilityNode {
  int block = 0;
  int slot = 0;                        // the child slot of its block under the parent block
  std::vector<int> fields;             // field indexes of the block, in definition order
  std::vector<FacilityNode> children;  // opened child blocks, in definition order
};

class FacilityDefinition {
 public:
  enum class Added { kOk, kUnknown, kMisplaced };
  // Appends one path: "OPEN <BLOCK>", "CLOSE <BLOCK>" or a field of the innermost open block.
  // kUnknown for a name the schema lacks, kMisplaced for a block or field that cannot go there;
  // either leaves the definition refused.
  Added add(std::string_view path);
  [[nodiscard]] bool refused() const { return refused_; }
  [[nodiscard]] bool empty() const { return !root_; }
  [[nodiscard]] std::size_t size() const { return paths_; }
  // A copy of the tree for one request, unaffected by later additions.
  [[nodiscard]] std::shared_ptr<const FacilityNode> snapshot() const;

 private:
  FacilityNode* top();
  std::unique_ptr<FacilityNode> root_;
  std::vector<std::vector<int>> openPath_;  // child positions from the root to each open block
  bool rootClosed_ = false;
  bool refused_ = false;
  std::size_t paths_ = 0;
};

}  // namespace simhost

#endif  // SIMHOST_FACILITY_DEFINITION_H
