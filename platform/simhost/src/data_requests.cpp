// Data definitions and the data requests on them: once, periodic, changed-only, tagged, and writes.
#include "simulation.h"

#include <cmath>
#include <cstring>

#include "simconnect_api.h"
#include "text_util.h"

namespace simhost {
namespace {

using simconnect::wire::Reader;

// Copies the bytes out with memcpy because blocks are packed without padding, so a value may start
// at an address that is not aligned for T. The caller has to make sure that sizeof(T) bytes are
// there.
template <typename T>
T load(const std::byte* data) {
  T value{};
  std::memcpy(&value, data, sizeof(T));
  return value;
}

// The datum's value in a block as text, for the call log.
std::string datumText(const Datum& datum, const std::byte* data) {
  switch (datum.type) {
    case SIMCONNECT_DATATYPE_INT32:
      return std::to_string(load<std::int32_t>(data));
    case SIMCONNECT_DATATYPE_INT64:
      return std::to_string(load<std::int64_t>(data));
    case SIMCONNECT_DATATYPE_FLOAT32:
      return numberText(load<float>(data));
    case SIMCONNECT_DATATYPE_FLOAT64:
      return numberText(load<double>(data));
    case SIMCONNECT_DATATYPE_INITPOSITION: {
      const auto p = load<SIMCONNECT_DATA_INITPOSITION>(data);
      return numberText(p.Latitude) + "," + numberText(p.Longitude) + "," + numberText(p.Altitude) + "," +
             numberText(p.Pitch) + "," + numberText(p.Bank) + "," + numberText(p.Heading) + "," +
             std::to_string(p.OnGround) + "," + std::to_string(p.Airspeed);
    }
    default: {
      // Text fields have a fixed width and may fill it without a terminating zero, so the search
      // for the end stops at the datum's size.
      const auto* text = reinterpret_cast<const char*>(data);
      return {text, ::strnlen(text, datumSize(datum.type))};
    }
  }
}

// Tells which types an epsilon can apply to; changed() compares text and initial positions byte by
// byte instead.
bool isNumericType(std::uint32_t type) {
  return type == SIMCONNECT_DATATYPE_INT32 || type == SIMCONNECT_DATATYPE_INT64 ||
         type == SIMCONNECT_DATATYPE_FLOAT32 || type == SIMCONNECT_DATATYPE_FLOAT64;
}

// Widens a packed value to double so that one comparison serves the four numeric types. The
// default branch reads eight bytes as a double, so callers must check isNumericType() first. A
// 64-bit integer beyond 2^53 may be rounded here.
double asNumber(std::uint32_t type, const std::vector<std::byte>& bytes) {
  switch (type) {
    case SIMCONNECT_DATATYPE_INT32:
      return load<std::int32_t>(bytes.data());
    case SIMCONNECT_DATATYPE_INT64:
      return static_cast<double>(load<std::int64_t>(bytes.data()));
    case SIMCONNECT_DATATYPE_FLOAT32:
      return load<float>(bytes.data());
    default:
      return load<double>(bytes.data());
  }
}

// Decides whether a datum differs enough from the value kept in the request. The difference must
// exceed epsilon: with 0.5, going from 10.0 to 10.5 is no change, while 10.75 is one.
bool changed(const Datum& datum, const std::vector<std::byte>& before, const std::vector<std::byte>& now) {
  if (datum.epsilon > 0 && isNumericType(datum.type)) {
    const double a = asNumber(datum.type, before);
    const double b = asNumber(datum.type, now);
    // A comparison with NaN is false, so a step into or out of NaN is tested separately; NaN on
    // both sides counts as unchanged.
    return std::isnan(a) != std::isnan(b) || std::fabs(a - b) > datum.epsilon;
  }
  // With no epsilon any differing byte counts, so 0.0 and -0.0 are different values here.
  return before != now;
}

}  // namespace

// Appends one datum to a definition, which comes into being with its first datum. The number
// beside each exception is the position of the offending argument: 1 the definition id, 2 the
// name, 3 the unit, 4 the type. The id is dereferenced only after complete() has accepted the
// message.
Simulation::Outcome Simulation::addToDataDefinition(Client& client, Reader& in, Args& args) {
  const auto defineId = in.u32();
  Datum datum;
  datum.name = in.str().value_or("");
  datum.unitName = in.str().value_or("");
  datum.type = in.u32().value_or(0);
  datum.epsilon = in.f32().value_or(0);
  datum.datumId = in.u32().value_or(0);
  if (!complete(in)) return malformed();
  args = {{"definition", std::to_string(*defineId)},
          {"datum", datum.name},
          {"unit", datum.unitName},
          {"type", std::to_string(datum.type)},
          {"epsilon", numberText(datum.epsilon)},
          {"datum_id", std::to_string(datum.datumId)}};
  auto existing = client.dataDefinitions.find(*defineId);
  // The cap holds for new ids only, so a client that has reached it can still extend the
  // definitions it has.
  if (existing == client.dataDefinitions.end() && client.dataDefinitions.size() >= kMaxDefinitionsPerClient) {
    return {SIMCONNECT_EXCEPTION_TOO_MANY_REQUESTS, 1};
  }
  // The entry is created before the datum is resolved. If the first datum is refused, the entry
  // stays behind marked as refused, and later requests on it get a definition error instead of an
  // unrecognized id.
  DataDefinition& definition = client.dataDefinitions[*defineId];
  if (definition.datums.size() >= kMaxDatumsPerDefinition) return {SIMCONNECT_EXCEPTION_TOO_MANY_REQUESTS, 1};
  Outcome outcome;
  switch (resolveDatum(datum)) {
    case DatumCheck::kOk:
      definition.datums.push_back(std::move(datum));
      return {};
    case DatumCheck::kUnknownVariable:
      outcome = {SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED, 2};
      break;
    case DatumCheck::kUnknownUnit:
    case DatumCheck::kIncompatibleUnit:  // the simulator has no code of its own for a unit of another kind
      outcome = {SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED, 3};
      break;
    case DatumCheck::kBadType:
      outcome = {SIMCONNECT_EXCEPTION_INVALID_DATA_TYPE, 4};
      break;
  }
  // A definition with a hole would hand out blocks shorter than the caller expects.
  definition.refused = true;
  return outcome;
}

// Checks a request, then either answers it at once, stores it for frame() to answer, or removes
// it. Nothing is stored or erased until the checks for that case have passed.
Simulation::Outcome Simulation::requestData(Client& client, Reader& in, Args& args) {
  DataRequest request;
  request.requestId = in.u32().value_or(0);
  request.defineId = in.u32().value_or(0);
  const std::uint32_t objectId = in.u32().value_or(0);
  request.period = in.u32().value_or(0);
  request.flags = in.u32().value_or(0);
  request.origin = in.u32().value_or(0);
  request.interval = in.u32().value_or(0);
  request.limit = in.u32().value_or(0);
  if (!complete(in)) return malformed();
  args = {{"request", std::to_string(request.requestId)}, {"definition", std::to_string(request.defineId)},
          {"object", std::to_string(objectId)},           {"period", std::to_string(request.period)},
          {"flags", std::to_string(request.flags)},       {"origin", std::to_string(request.origin)},
          {"interval", std::to_string(request.interval)}, {"limit", std::to_string(request.limit)}};
  if (request.period > SIMCONNECT_PERIOD_SECOND) return {SIMCONNECT_EXCEPTION_INVALID_ENUM, 5};
  // Stopping a request comes before the flag, definition and object checks, so it works even when
  // the definition has been refused or the object is gone. An id that is not stored is no error.
  if (request.period == SIMCONNECT_PERIOD_NEVER) {
    client.requests.erase(request.requestId);
    return {};
  }
  if ((request.flags & ~(SIMCONNECT_DATA_REQUEST_FLAG_CHANGED | SIMCONNECT_DATA_REQUEST_FLAG_TAGGED)) != 0) {
    return {SIMCONNECT_EXCEPTION_INVALID_ENUM, 6};
  }
  auto definition = client.dataDefinitions.find(request.defineId);
  if (definition == client.dataDefinitions.end()) return {SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 2};
  if (definition->second.refused) return {SIMCONNECT_EXCEPTION_DEFINITION_ERROR, 2};
  const SimObject* object = world_.find(objectId);
  if (object == nullptr) return {SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 3};
  // Keeps the id and not the pointer; answer() looks the object up again each time, so a request
  // can outlive its object.
  request.objectId = object->id;
  // A single request also ends a periodic one with the same id. It is never stored, so origin,
  // interval and limit have no effect, and with no earlier block to compare against the changed
  // flag holds nothing back.
  if (request.period == SIMCONNECT_PERIOD_ONCE) {
    client.requests.erase(request.requestId);
    answer(client, request, false);
    return {};
  }
  // Replacing a stored request does not add to the number, so it is allowed even at the cap.
  if (!client.requests.contains(request.requestId) && client.requests.size() >= kMaxRequestsPerClient) {
    return {SIMCONNECT_EXCEPTION_TOO_MANY_REQUESTS, 1};
  }
  // Makes the next frame the first one due for a request by the second. Stored at frame 100 with
  // 30 frames per second, it is due at frames 101, 131 and 161.
  request.startFrame = world_.frame() + 1;
  // Reusing an id overwrites the whole request, so its counters and last block start afresh.
  client.requests[request.requestId] = std::move(request);
  return {};
}

// Packs the current values, leaves out what need not be sent and sends the rest. The result tells
// frame() whether to keep the request: false when the object or definition is missing, the
// definition is refused, or the limit is reached.
bool Simulation::answer(Client& client, DataRequest& request, bool periodic) {
  const SimObject* object = world_.find(request.objectId);
  auto definition = client.dataDefinitions.find(request.defineId);
  if (object == nullptr || definition == client.dataDefinitions.end() || definition->second.refused)
    return false;
  const auto& datums = definition->second.datums;
  std::vector<std::vector<std::byte>> values;
  values.reserve(datums.size());
  for (const Datum& datum : datums) values.push_back(packDatum(world_, *object, datum));

  const bool changedOnly = (request.flags & SIMCONNECT_DATA_REQUEST_FLAG_CHANGED) != 0;
  const bool tagged = (request.flags & SIMCONNECT_DATA_REQUEST_FLAG_TAGGED) != 0;
  // The sizes differ on the first answer, when no block has been kept yet, and after a datum was
  // added to the definition in between. Both cases send every datum, and the check keeps the index
  // into the last block within range.
  const bool comparable = changedOnly && request.last.size() == values.size();
  std::vector<bool> include(values.size(), true);
  if (comparable) {
    bool any = false;
    for (std::size_t i = 0; i < values.size(); ++i) {
      include[i] = changed(datums[i], request.last[i], values[i]);
      any = any || include[i];
    }
    // Leaves the last block and the sent count untouched. Small steps therefore add up: for a
    // single datum with epsilon 0.5 and 10.0 sent, 10.3 is held back and 10.6 goes out. Silent
    // periods do not use up the limit.
    if (!any) return true;
    // Untagged blocks always carry every datum; only the tagged form leaves out what did not change.
    if (!tagged) include.assign(values.size(), true);
  }
  std::vector<std::byte> payload;
  std::uint32_t count = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!include[i]) continue;
    if (tagged) {
      // A datum without an id of its own is tagged with its index in the definition, so the third
      // one gets 2. The index counts datums that are left out too, which keeps tags stable from
      // block to block.
      const std::uint32_t id =
          datums[i].datumId == SIMCONNECT_UNUSED ? static_cast<std::uint32_t>(i) : datums[i].datumId;
      const auto* idBytes = reinterpret_cast<const std::byte*>(&id);
      payload.insert(payload.end(), idBytes, idBytes + sizeof id);
    }
    payload.insert(payload.end(), values[i].begin(), values[i].end());
    ++count;
  }
  send(client,
       messages::objectData(request.requestId, object->id, request.defineId, request.flags, count, payload));
  // Moving empties the local values, so this has to come after the payload has been built from
  // them.
  request.last = std::move(values);
  ++request.sent;
  // A limit of 0 means no limit. With a limit of 3 the third block sent returns false, and frame()
  // drops the request.
  return !(periodic && request.limit != 0 && request.sent >= request.limit);
}

void Simulation::frame() {
  if (quitting_) return;
  world_.advanceFrame();
  const std::uint64_t now = world_.frame();
  // Rounds the rate to whole frames, so 29.97 gives 30. The lower bound of 1 keeps the modulo
  // below from dividing by zero at very low rates.
  const auto perSecond = static_cast<std::uint64_t>(std::max(1L, std::lround(world_.frameRate())));
  for (auto& [id, client] : clients_) {
    for (auto it = client.requests.begin(); it != client.requests.end();) {
      DataRequest& request = it->second;
      const bool due = request.period == SIMCONNECT_PERIOD_VISUAL_FRAME ||
                       request.period == SIMCONNECT_PERIOD_SIM_FRAME ||
                       (request.period == SIMCONNECT_PERIOD_SECOND && now >= request.startFrame &&
                        (now - request.startFrame) % perSecond == 0);
      bool keep = true;
      if (due) {
        // Counts the periods that came due, not frames, so origin and interval are in seconds for
        // a request by the second.
        ++request.periods;
        const bool afterOrigin = request.periods > request.origin;
        // Origin is the number of periods skipped first, interval the number skipped between
        // answers. Origin 2 and interval 1 answer periods 3, 5 and 7. Testing afterOrigin first
        // keeps the subtraction from dropping below zero, and the 64-bit sum keeps the largest
        // interval from wrapping to a zero divisor.
        const bool onInterval =
            afterOrigin &&
            (request.periods - request.origin - 1) % (std::uint64_t{request.interval} + 1) == 0;
        if (onInterval) keep = answer(client, request, true);
      }
      // Erasing invalidates the iterator, so the loop goes on from the one erase() returns.
      it = keep ? std::next(it) : client.requests.erase(it);
    }
  }
}

// Writes client data into an object, either as a tagged list or as one or more whole blocks. The
// tagged form leaves before the size checks, so count and size are only logged for it.
Simulation::Outcome Simulation::setData(Client& client, Reader& in, Args& args) {
  const std::uint32_t defineId = in.u32().value_or(0);
  const std::uint32_t objectId = in.u32().value_or(0);
  const std::uint32_t flags = in.u32().value_or(0);
  const std::uint32_t count = in.u32().value_or(0);
  const std::uint32_t unitSize = in.u32().value_or(0);
  const auto block = in.bytes();
  if (!complete(in)) return malformed();
  args = {{"definition", std::to_string(defineId)},
          {"object", std::to_string(objectId)},
          {"flags", std::to_string(flags)},
          {"count", std::to_string(count)},
          {"size", std::to_string(unitSize)}};
  auto found = client.dataDefinitions.find(defineId);
  if (found == client.dataDefinitions.end()) return {SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 1};
  const DataDefinition& definition = found->second;
  if (definition.refused) return {SIMCONNECT_EXCEPTION_DEFINITION_ERROR, 1};
  SimObject* object = world_.find(objectId);
  if (object == nullptr) return {SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 2};
  if (flags == SIMCONNECT_DATA_SET_FLAG_TAGGED) {
    auto refused = writeTagged(world_, *object, definition, *block);
    // The outer optional is empty when the list does not parse; the inner one holds a value only
    // when the object refused a datum.
    if (!refused) return {SIMCONNECT_EXCEPTION_DATA_ERROR, 6};
    if (*refused) return {SIMCONNECT_EXCEPTION_DATA_ERROR, static_cast<std::uint32_t>(**refused)};
    return {};
  }
  if (flags != SIMCONNECT_DATA_SET_FLAG_DEFAULT) return {SIMCONNECT_EXCEPTION_INVALID_ENUM, 3};
  const std::size_t size = definition.size();
  // A count of 0 is taken as one element.
  const std::size_t elements = count == 0 ? 1 : count;
  if (unitSize != size) return {SIMCONNECT_EXCEPTION_SIZE_MISMATCH, 5};
  // The block must fit exactly: a definition of one 64-bit float and one 32-bit integer has size
  // 12, so a count of 2 needs 24 bytes. The offsets and subspans below rely on this.
  if (block->size() != elements * size) return {SIMCONNECT_EXCEPTION_SIZE_MISMATCH, 6};
  // The values written go into the log by variable name, so tests can read what was sent.
  std::size_t offset = 0;
  // Walks the definition once, so only the first element's values are logged.
  for (const Datum& datum : definition.datums) {
    args.emplace_back(datum.name, datumText(datum, block->data() + offset));
    offset += datumSize(datum.type);
  }
  Outcome outcome;
  // The elements go into the same object in turn, so a later one overwrites an earlier one. A
  // refusal does not stop the loop, and the first one is what gets reported.
  for (std::size_t element = 0; element < elements; ++element) {
    auto refused = writeBlock(world_, *object, definition, std::span(*block).subspan(element * size, size));
    if (refused && outcome.exception == 0)
      outcome = {SIMCONNECT_EXCEPTION_DATA_ERROR, static_cast<std::uint32_t>(*refused)};
  }
  return outcome;
}

}  // namespace simhost
