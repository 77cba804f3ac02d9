// One facility reply: walks a definition over an airport depth first, one record per opened block
// and item, fields at their published widths, then the end message. Records are made one at a time
// so a large airport never sits in memory twice.
#ifndef SIMHOST_FACILITY_STREAM_H
#define SIMHOST_FACILITY_STREAM_H

#include <cstdint>
#include <memory>
#include <vector>

#include "airport.h"
#include "facility_definition.h"
#include "messages.h"

namespace simhost {

// The bytes of one record: the node's fields of the item, packed, little-endian.
std::vector<std::byte> encodeRecord(const FacilityNode& node, const FacilityItem& item);

class FacilityStream {
 public:
  // A null airport gives the end message alone.
  FacilityStream(std::shared_ptr<const FacilityNode> definition, std::shared_ptr<const Airport> airport,
                 std::uint32_t requestId);
  // The next message, or false once the end message has been handed out.
  bool next(Message& out);
  [[nodiscard]] std::uint32_t requestId() const { return requestId_; }
  [[nodiscard]] std::uint64_t recordsSent() const { return records_; }

 private:
  struct Frame {
    const FacilityNode* node{};
    const FacilityItem* items{};
    std::size_t count{};
    std::size_t index = 0;
    bool emitted = false;
    std::size_t nextChild = 0;
    std::uint32_t unique = 0;        // the current item's record id
    std::uint32_t parentUnique = 0;  // the parent record's id
  };

  std::shared_ptr<const FacilityNode> definition_;
  std::shared_ptr<const Airport> airport_;
  std::vector<Frame> stack_;
  std::uint32_t requestId_;
  std::uint32_t nextUnique_ = 1;
  std::uint64_t records_ = 0;
  bool ended_ = false;
};

}  // namespace simhost

#endif  // SIMHOST_FACILITY_STREAM_H
