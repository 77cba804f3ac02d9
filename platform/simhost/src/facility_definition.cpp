/*
 * Checks a client's definition paths one at a time against the facility schema and grows a tree of
 * blocks from them. openPath_ works as a stack: OPEN pushes the position of the new block, CLOSE
 * pops it, and a field goes to the block on top. The tree outlives the stack, so once the airport
 * is closed nothing more can be added.
 */
#include "facility_definition.h"

#include "facility_schema.h"
#include "text_util.h"

namespace simhost {
namespace {

bool knownBlockName(std::string_view name) {
  return findBlock(name).has_value();
}

}  // namespace

FacilityNode* FacilityDefinition::top() {
  if (!root_ || openPath_.empty()) return nullptr;
  FacilityNode* node = root_.get();
  // Walks down from the root each time, because stored node pointers would dangle when a children
  // vector grows. After opening AIRPORT, RUNWAY and PRIMARY_THRESHOLD the stack holds {}, {0} and
  // {0, 0}.
  for (int position : openPath_.back()) node = &node->children[static_cast<std::size_t>(position)];
  return node;
}

FacilityDefinition::Added FacilityDefinition::add(std::string_view path) {
  ++paths_;
  // The lambda funnels every outcome through one place, where a single failure sets refused_ for
  // good.
  const Added result = [&] {
    path = trim(path);
    if (path.starts_with("OPEN ")) {
      const std::string_view name = trim(path.substr(5));
      if (!root_) {
        // The first block must be the airport: RUNWAY here is misplaced, a name outside the schema
        // is unknown.
        if (name != blockInfo(airportBlock()).name)
          return knownBlockName(name) ? Added::kMisplaced : Added::kUnknown;
        root_ = std::make_unique<FacilityNode>();
        root_->block = airportBlock();
        openPath_.emplace_back();
        return Added::kOk;
      }
      FacilityNode* parent = top();
      if (parent == nullptr) return Added::kMisplaced;  // a second airport after the first closed
      auto slot = findChildSlot(parent->block, name);
      if (!slot) return knownBlockName(name) ? Added::kMisplaced : Added::kUnknown;
      FacilityNode child;
      child.block = blockInfo(parent->block).children[static_cast<std::size_t>(*slot)];
      child.slot = *slot;
      parent->children.push_back(std::move(child));
      auto childPath = openPath_.back();
      childPath.push_back(static_cast<int>(parent->children.size() - 1));
      openPath_.push_back(std::move(childPath));
      return Added::kOk;
    }
    if (path.starts_with("CLOSE ")) {
      const std::string_view name = trim(path.substr(6));
      FacilityNode* node = top();
      if (node == nullptr) return knownBlockName(name) ? Added::kMisplaced : Added::kUnknown;
      if (blockInfo(node->block).name != name)
        return knownBlockName(name) ? Added::kMisplaced : Added::kUnknown;
      openPath_.pop_back();
      if (openPath_.empty()) rootClosed_ = true;
      return Added::kOk;
    }
    FacilityNode* node = top();
    if (node == nullptr) return Added::kMisplaced;
    auto field = findField(node->block, path);
    if (!field) return Added::kUnknown;
    node->fields.push_back(*field);
    return Added::kOk;
  }();
  if (result != Added::kOk) refused_ = true;
  return result;
}

std::shared_ptr<const FacilityNode> FacilityDefinition::snapshot() const {
  if (!root_) return nullptr;
  // Children are held by value, so copying the root copies the whole tree, including blocks still
  // open.
  return std::make_shared<const FacilityNode>(*root_);
}

}  // namespace simhost
