#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "support/byte_builder.h"

namespace aerohub::testing {

// A simulator message as SimConnect_GetNextDispatch hands it out: size, version 1, receive
// identifier, then `rest` (the fields after the header).
inline std::vector<std::byte> rawMessage(std::uint32_t receiveId, const ByteBuilder& rest = {}) {
  ByteBuilder m;
  m.u32(static_cast<std::uint32_t>(12 + rest.size())).u32(1).u32(receiveId);
  std::vector<std::byte> out(m.span().begin(), m.span().end());
  out.insert(out.end(), rest.span().begin(), rest.span().end());
  return out;
}

// Object data: request, object and definition identifiers, then the data block from byte 40.
inline std::vector<std::byte> objectDataMessage(std::uint32_t requestId, std::uint32_t definitionId,
                                                std::span<const std::byte> block) {
  ByteBuilder rest;
  rest.u32(requestId).u32(1).u32(definitionId).u32(0).u32(1).u32(1).u32(1);
  auto out = rawMessage(8, rest);
  out.insert(out.end(), block.begin(), block.end());
  return out;
}

// A facility record of the given data type, payload from byte 40.
inline std::vector<std::byte> facilityDataMessage(std::uint32_t type, std::span<const std::byte> payload) {
  ByteBuilder rest;
  rest.u32(1).u32(2).u32(1).u32(type).u32(0).u32(0).u32(1);
  auto out = rawMessage(28, rest);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

}  // namespace aerohub::testing
