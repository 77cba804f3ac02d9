/*
 * Turns one airport and one facility definition into a sequence of messages, produced on demand.
 * The definition is a tree of opened blocks, and an explicit stack of frames stands in for
 * recursion, so next() can stop after each record and resume at the same place. Every item gives
 * its own record first, then those of its child blocks, each carrying its parent's record id. Once
 * the stack is empty the end message goes out once.
 */
#include "facility_stream.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "facility_schema.h"
#include "text_util.h"

namespace simhost {
namespace {

// Appends the value's bytes as they lie in memory, so the byte order is the host's and no padding
// goes between fields.
template <typename T>
void append(std::vector<std::byte>& out, T value) {
  const auto* bytes = reinterpret_cast<const std::byte*>(&value);
  out.insert(out.end(), bytes, bytes + sizeof(T));
}

}  // namespace

// Fields go out in the order of node.fields, while the same index picks both the schema entry and
// the item's value, so item.values must line up with the block's fields.
std::vector<std::byte> encodeRecord(const FacilityNode& node, const FacilityItem& item) {
  const BlockInfo& info = blockInfo(node.block);
  std::vector<std::byte> out;
  out.reserve(node.fields.size() * 8);
  for (int index : node.fields) {
    const FieldInfo& field = info.fields[static_cast<std::size_t>(index)];
    const FieldValue& value = item.values[static_cast<std::size_t>(index)];
    switch (field.type) {
      case FieldType::kFloat64:
        append(out, value.number);
        break;
      case FieldType::kFloat32:
        append(out, static_cast<float>(value.number));
        break;
      case FieldType::kInt32:
        // Integers are held as doubles until here. They pass through saturate rather than a plain
        // cast, because converting an out-of-range double to an integer is undefined in C++.
        append(out, saturate<std::int32_t>(value.number));
        break;
      case FieldType::kUInt32:
        append(out, saturate<std::uint32_t>(value.number));
        break;
      case FieldType::kText: {
        const std::size_t start = out.size();
        // resize zero-fills the field and the copy stops one byte short, so the text ends in NUL:
        // with a width of 8, a 10-character text keeps 7 characters.
        out.resize(start + field.textWidth);
        std::memcpy(out.data() + start, value.text.data(),
                    std::min<std::size_t>(value.text.size(), field.textWidth - 1));
        break;
      }
    }
  }
  return out;
}

FacilityStream::FacilityStream(std::shared_ptr<const FacilityNode> definition,
                               std::shared_ptr<const Airport> airport, std::uint32_t requestId)
    : definition_(std::move(definition)), airport_(std::move(airport)), requestId_(requestId) {
  // With either pointer null the stack stays empty and the first next() goes straight to the end
  // message.
  if (definition_ && airport_) {
    stack_.push_back(Frame{definition_.get(), &airport_->root, 1});
  }
}

bool FacilityStream::next(Message& out) {
  while (!stack_.empty()) {
    Frame& frame = stack_.back();
    // An empty list arrives here with index and count both 0, so it is popped without a record.
    if (frame.index >= frame.count) {
      stack_.pop_back();
      continue;
    }
    const FacilityItem& item = frame.items[frame.index];
    if (!frame.emitted) {
      frame.emitted = true;
      // Ids start at 1, so the root record's parent id of 0 matches no record.
      frame.unique = nextUnique_++;
      messages::FacilityHeader header;
      header.userRequestId = requestId_;
      header.uniqueRequestId = frame.unique;
      header.parentUniqueRequestId = frame.parentUnique;
      header.type = blockInfo(frame.node->block).dataType;
      header.isListItem = stack_.size() > 1;
      header.itemIndex = static_cast<std::uint32_t>(frame.index);
      header.listSize = static_cast<std::uint32_t>(frame.count);
      out = messages::facilityData(header, encodeRecord(*frame.node, item));
      ++records_;
      return true;
    }
    if (frame.nextChild < frame.node->children.size()) {
      // nextChild moves on before the push, so when the child's frame is popped this item
      // continues with its next child block.
      const FacilityNode& child = frame.node->children[frame.nextChild++];
      const auto& items = item.children[static_cast<std::size_t>(child.slot)];
      // Copied out first, since push_back may reallocate the stack and leave `frame` dangling.
      const std::uint32_t parent = frame.unique;
      stack_.push_back(Frame{&child, items.data(), items.size()});  // invalidates `frame`
      stack_.back().parentUnique = parent;
      continue;
    }
    // Reached only when all child blocks of this item are done. Clearing both marks makes the next
    // item send its own record and children.
    ++frame.index;
    frame.emitted = false;
    frame.nextChild = 0;
  }
  if (ended_) return false;
  ended_ = true;
  out = messages::facilityDataEnd(requestId_);
  return true;
}

}  // namespace simhost
