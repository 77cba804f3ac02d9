// The library's own connection to the simulator: opening registers the whole catalogue, closing
// releases the handle. The helpers send one request each and say only whether it left.
#ifndef SKYHERD_CONNECTION_H
#define SKYHERD_CONNECTION_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "catalogue.h"
#include "simconnect_api.h"
#include "simconnect_limits.h"

namespace skyherd {

inline constexpr const char* kClientName = "CORVANEDLLSimConnection";

class Connection {
 public:
  [[nodiscard]] bool isOpen() const { return handle_ != nullptr; }
  // Null while closed; the simulator interface refuses every call on it.
  [[nodiscard]] HANDLE handle() const { return handle_.get(); }

  // Opens and registers the events, definitions and notification group; false when no simulator
  // answered. An open connection is kept as it is.
  bool open();
  // False when no connection was open.
  bool close();
  // Adds the initial-position definition to the open connection, once: a second datum would double
  // the definition's block and make every write to it a size mismatch.
  bool addInitialPosition();

  bool transmit(std::uint32_t objectId, ClientEvent event, std::uint32_t data);
  // One block of `size` bytes for a catalogue definition.
  bool write(DefinitionId definition, std::uint32_t objectId, const void* block, std::size_t size);
  bool request(RequestId request, DefinitionId definition, std::uint32_t objectId, SIMCONNECT_PERIOD period,
               SIMCONNECT_DATA_REQUEST_FLAG flags = SIMCONNECT_DATA_REQUEST_FLAG_DEFAULT);

  // True for success. A result saying that the simulator has gone (crashed or quit) closes the
  // connection, so that the next open makes a new one.
  bool check(HRESULT result);

 private:
  struct Closer {
    void operator()(void* handle) const { SimConnect_Close(handle); }
  };
  void addDefinition(const DataDefinition& definition);

  std::unique_ptr<void, Closer> handle_;
  bool initialPositionAdded_ = false;
};

// Only a zero result is success.
inline bool succeeded(HRESULT result) {
  return result == S_OK;
}

}  // namespace skyherd

#endif  // SKYHERD_CONNECTION_H
