// The messages the host sends, laid out as the client API's received structures.
#ifndef SIMHOST_MESSAGES_H
#define SIMHOST_MESSAGES_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace simhost {

using Message = std::vector<std::byte>;

namespace messages {

Message exception(std::uint32_t code, std::uint32_t sendId, std::uint32_t index);
Message open(std::string_view applicationName);
Message quit();
Message event(std::uint32_t groupId, std::uint32_t eventId, std::uint32_t data);
// The payload must already be encoded in the order of the client's data definition; it is copied
// unchanged behind the header.
Message objectData(std::uint32_t requestId, std::uint32_t objectId, std::uint32_t defineId,
                   std::uint32_t flags, std::uint32_t defineCount, std::span<const std::byte> payload);
Message assignedObjectId(std::uint32_t requestId, std::uint32_t objectId);

// Places one record in the tree of a facility reply. The client can rebuild the nesting by
// matching parentUniqueRequestId with the uniqueRequestId of a record sent earlier.
struct FacilityHeader {
  std::uint32_t userRequestId = 0;
  std::uint32_t uniqueRequestId = 0;
  // Stays 0 for the root record, as record ids start at 1.
  std::uint32_t parentUniqueRequestId = 0;
  std::uint32_t type = 0;
  // True for records below the root, even where the list holds a single item.
  bool isListItem = false;
  // Counts from 0, so the last item has listSize - 1.
  std::uint32_t itemIndex = 0;
  std::uint32_t listSize = 0;
};
Message facilityData(const FacilityHeader& header, std::span<const std::byte> record);
Message facilityDataEnd(std::uint32_t requestId);
Message liveryList(std::uint32_t requestId, std::uint32_t entryNumber, std::uint32_t outOf,
                   std::span<const std::pair<std::string, std::string>> entries);

}  // namespace messages
}  // namespace simhost

#endif  // SIMHOST_MESSAGES_H
