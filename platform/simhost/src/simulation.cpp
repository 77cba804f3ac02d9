/*
 * Carries out client requests against one simulated world and produces the messages clients get
 * back. A request enters through handle, which has dispatch decode the arguments and run a
 * handler; the handler returns an Outcome whose non-zero exception becomes a message, and the call
 * is then logged. Data also leaves without a new call: frame answers periodic requests, pump feeds
 * out queued facility replies and notifySubscribers spreads events. clients_ and world_ are used
 * without a lock, so this work belongs on one thread; the published client list has a mutex for
 * readers on others. After quit, handle, frame and pump do nothing.
 */
#include "simulation.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "sim_events.h"
#include "simconnect_api.h"
#include "simconnect_wire.h"

namespace simhost {
namespace {

using simconnect::wire::Op;
using simconnect::wire::Reader;

// Explicit limits, so one client cannot grow the host without bound.
constexpr std::size_t kMaxDefinitionsPerClient = 10000;
constexpr std::size_t kMaxDatumsPerDefinition = 1000;
constexpr std::size_t kMaxFacilityPathsPerDefinition = 20000;
// Covers standing periodic requests; a one-time request is answered at once and not stored.
constexpr std::size_t kMaxRequestsPerClient = 10000;
// Compared with the objects of the whole world, not with those of one client.
constexpr std::size_t kMaxObjects = 10000;
// Requests beyond this are refused until pump has finished an earlier reply.
constexpr std::size_t kMaxQueuedFacilityReplies = 64;
// Facility records are produced while less than this is waiting to be written to the client.
constexpr std::size_t kPumpWatermark = std::size_t{256} * 1024;

// to_chars without a precision writes the shortest text that reads back as the same value,
// whatever the locale. The longest double takes 24 characters, so the buffer is large enough.
std::string numberText(double value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

// A separate overload keeps float text short: 0.1f prints as 0.1 here, but widened to double it
// would print as 0.10000000149011612.
std::string numberText(float value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

template <typename T>
T load(const std::byte* data) {
  // The block is raw bytes with no promise of alignment, so the value is copied out rather than
  // read through a cast pointer. The caller must make sure that sizeof(T) bytes are there.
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
      // The remaining types are taken as text in a field of fixed size. A string that fills its
      // field has no terminator, so the length is capped at the field size.
      const auto* text = reinterpret_cast<const char*>(data);
      return {text, ::strnlen(text, datumSize(datum.type))};
    }
  }
}

bool isNumericType(std::uint32_t type) {
  return type == SIMCONNECT_DATATYPE_INT32 || type == SIMCONNECT_DATATYPE_INT64 ||
         type == SIMCONNECT_DATATYPE_FLOAT32 || type == SIMCONNECT_DATATYPE_FLOAT64;
}

// Valid only for types that isNumericType accepts, since the default branch reads eight bytes as a
// double. A 64-bit integer beyond 2^53 may be rounded.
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

// With an epsilon, a number has changed only when it differs by more than that: with 0.5, going
// from 10 to 10.5 is no change and from 10 to 10.6 is one. Turning into or out of NaN counts as a
// change, NaN to NaN does not. Without an epsilon, and for data that is not numeric, the raw bytes
// are compared.
bool changed(const Datum& datum, const std::vector<std::byte>& before, const std::vector<std::byte>& now) {
  if (datum.epsilon > 0 && isNumericType(datum.type)) {
    const double a = asNumber(datum.type, before);
    const double b = asNumber(datum.type, now);
    return std::isnan(a) != std::isnan(b) || std::fabs(a - b) > datum.epsilon;
  }
  return before != now;
}

// Reads the fields in wire order, so these statements must not be reordered. A missing field
// becomes 0 here, and the caller then rejects the message through complete().
InitPosition readPosition(Reader& in) {
  InitPosition p;
  p.latitude = in.f64().value_or(0);
  p.longitude = in.f64().value_or(0);
  p.altitudeFeet = in.f64().value_or(0);
  p.pitch = in.f64().value_or(0);
  p.bank = in.f64().value_or(0);
  p.heading = in.f64().value_or(0);
  p.onGround = in.u32().value_or(0) != 0;
  p.airspeed = in.u32().value_or(0);
  return p;
}

std::string positionText(const InitPosition& p) {
  return numberText(p.latitude) + "," + numberText(p.longitude) + "," + numberText(p.altitudeFeet) + "," +
         numberText(p.pitch) + "," + numberText(p.bank) + "," + numberText(p.heading) + "," +
         (p.onGround ? "1" : "0") + "," + numberText(p.airspeed);
}

// Every argument was there and nothing followed.
bool complete(const Reader& in) {
  // Handlers read with value_or defaults and test this once afterwards, so a default that stands
  // in for a missing argument is not acted on.
  return in.ok() && in.atEnd();
}

}  // namespace

Simulation::Simulation(World world, CallLog& log, SimulationSettings settings)
    : world_(std::move(world)), log_(log), settings_(settings) {}

// The link is kept as a plain pointer, so it must live until disconnect has erased the client. The
// open message goes out before the caller has the id that handle needs, and so ahead of any reply
// to a call.
std::uint32_t Simulation::connect(std::string name, ClientLink& link) {
  Client client;
  client.id = nextClientId_++;
  client.name = std::move(name);
  client.link = &link;
  const std::uint32_t id = client.id;
  auto& stored = clients_.emplace(id, std::move(client)).first->second;
  send(stored, messages::open("Simulator stand-in"));
  // The client list changes before the log shows the call, so a test that saw the call sees the client.
  publishClients();
  log_.append(CallRecord{0, id, stored.name, "SimConnect_Open", 0, {{"name", stored.name}}, 0},
              settings_.echoCalls);
  return id;
}

// An unknown id does nothing, so a second disconnect adds no second log entry. The name is copied
// because the entry needs it after the client is erased.
void Simulation::disconnect(std::uint32_t id) {
  auto it = clients_.find(id);
  if (it == clients_.end()) return;
  // The client's objects leave with it. Periodic requests that other clients have on them end the
  // next time answer looks for the object.
  world_.removeOwnedBy(id);
  const std::string name = it->second.name;
  clients_.erase(it);
  publishClients();
  log_.append(CallRecord{0, id, name, "SimConnect_Close", 0, {}, 0}, settings_.echoCalls);
}

// Rebuilds the copy of the client list that other threads read. The notify comes after the lock is
// released, because a waiter it wakes may test connectedClients, which takes the same mutex.
void Simulation::publishClients() {
  {
    std::lock_guard lock(publishedMutex_);
    published_.clear();
    for (const auto& [id, client] : clients_) published_.push_back(ClientInfo{id, client.name, true});
  }
  log_.notify();
}

std::vector<ClientInfo> Simulation::clients() const {
  std::lock_guard lock(publishedMutex_);
  return published_;
}

std::size_t Simulation::connectedClients() const {
  std::lock_guard lock(publishedMutex_);
  return published_.size();
}

void Simulation::send(Client& client, Message message) {
  if (client.link != nullptr) client.link->send(std::move(message));
}

// Calls from unknown clients, and calls after quit, are dropped without a log entry. The exception
// is sent before the call is logged, so a test that sees the call in the log knows its exception
// has already been handed to the link.
void Simulation::handle(std::uint32_t clientId, std::uint32_t op, std::uint32_t sendId,
                        std::span<const std::byte> body) {
  auto it = clients_.find(clientId);
  if (it == clients_.end() || quitting_) return;
  Client& client = it->second;
  Reader in(body);
  Args args;
  Outcome outcome = dispatch(client, op, in, args);
  std::string function(simconnect::wire::operationName(op));
  // The open is logged by connect, so one that arrives here, from a client already connected, is
  // logged by its number like an unknown operation.
  if (function.empty() || function == "SimConnect_Open") function = "unknown operation " + std::to_string(op);
  if (outcome.exception != 0) send(client, messages::exception(outcome.exception, sendId, outcome.index));
  log_.append(
      CallRecord{0, clientId, client.name, std::move(function), sendId, std::move(args), outcome.exception},
      settings_.echoCalls);
}

// An op outside the enum matches no case and ends in malformed(), as does a hello on an open
// connection. The four creation calls share a handler, which needs op to tell their argument
// layouts apart.
Simulation::Outcome Simulation::dispatch(Client& client, std::uint32_t op, Reader& in, Args& args) {
  switch (static_cast<Op>(op)) {
    case Op::kAddToDataDefinition:
      return addToDataDefinition(client, in, args);
    case Op::kRequestDataOnSimObject:
      return requestData(client, in, args);
    case Op::kSetDataOnSimObject:
      return setData(client, in, args);
    case Op::kAddToFacilityDefinition:
      return addToFacilityDefinition(client, in, args);
    case Op::kRequestFacilityData:
      return requestFacilityData(client, in, args);
    case Op::kMapClientEventToSimEvent:
      return mapEvent(client, in, args);
    case Op::kTransmitClientEvent:
      return transmitEvent(client, in, args);
    case Op::kAddClientEventToNotificationGroup:
      return addToGroup(client, in, args);
    case Op::kAICreateNonATCAircraft:
    case Op::kAICreateNonATCAircraftEx1:
    case Op::kAICreateSimulatedObject:
    case Op::kAICreateParkedATCAircraft:
      return createObject(client, op, in, args);
    case Op::kAIReleaseControl:
      return releaseControl(client, in, args);
    case Op::kAIRemoveObject:
      return removeObject(client, in, args);
    case Op::kEnumerateSimObjectsAndLiveries:
      return enumerateLiveries(client, in, args);
    case Op::kHello:
      break;
  }
  return malformed();
}

// Adds one datum, creating the definition on first use. The number in each Outcome is the position
// of the argument at fault: 1 for the definition, 2 for the name, 3 for the unit, 4 for the type.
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
  // Looked up with find, since operator[] would create the entry before the limit is tested. The
  // limit holds for new ids only; a client that has reached it can still extend the definitions it
  // has.
  auto existing = client.dataDefinitions.find(*defineId);
  if (existing == client.dataDefinitions.end() && client.dataDefinitions.size() >= kMaxDefinitionsPerClient) {
    return {SIMCONNECT_EXCEPTION_TOO_MANY_REQUESTS, 1};
  }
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

// Registers, answers or cancels a data request under the client's own request id. A new request
// starts with no history, so reusing an id replaces the old request together with its counters.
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
  // Cancelling comes before the definition and object checks, so a request can be ended after its
  // object has gone. An id that is not registered is no error.
  if (request.period == SIMCONNECT_PERIOD_NEVER) {
    client.requests.erase(request.requestId);
    return {};
  }
  if ((request.flags & ~(SIMCONNECT_DATA_REQUEST_FLAG_CHANGED | SIMCONNECT_DATA_REQUEST_FLAG_TAGGED)) != 0) {
    return {SIMCONNECT_EXCEPTION_INVALID_ENUM, 6};
  }
  auto definition = client.dataDefinitions.find(request.defineId);
  if (definition == client.dataDefinitions.end()) return {SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 2};
  // addToDataDefinition marks the whole definition when it turns a datum down, so the mistake
  // shows up again here, where the definition is used.
  if (definition->second.refused) return {SIMCONNECT_EXCEPTION_DEFINITION_ERROR, 2};
  const SimObject* object = world_.find(objectId);
  if (object == nullptr) return {SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 3};
  // Keeps the id of the object that was found, so later answers look up that same object.
  request.objectId = object->id;
  // Answered within the call. A standing request with the same id ends, and as nothing was sent
  // before, the CHANGED flag has nothing to compare with and the full block goes out.
  if (request.period == SIMCONNECT_PERIOD_ONCE) {
    client.requests.erase(request.requestId);
    answer(client, request, false);
    return {};
  }
  // Replacing an existing id needs no extra room, so only new ids are held to the limit.
  if (!client.requests.contains(request.requestId) && client.requests.size() >= kMaxRequestsPerClient) {
    return {SIMCONNECT_EXCEPTION_TOO_MANY_REQUESTS, 1};
  }
  // frame() advances the count before it looks at requests, so the next frame is the first that
  // can serve this one. At 30 frames a second, a one-second request made at frame 100 is due at
  // 101, 131 and 161.
  request.startFrame = world_.frame() + 1;
  client.requests[request.requestId] = std::move(request);
  return {};
}

// Sends the current values and tells the caller whether to keep the request. False means it is
// over: the object or the definition is gone or refused, or a periodic request reached its limit.
// A request with nothing new to send is kept.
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
  // The sizes differ on the first answer, when last is empty, and after datums were added to the
  // definition. Everything is sent then, and the loop below does not index past the end of last.
  const bool comparable = changedOnly && request.last.size() == values.size();
  std::vector<bool> include(values.size(), true);
  if (comparable) {
    bool any = false;
    for (std::size_t i = 0; i < values.size(); ++i) {
      include[i] = changed(datums[i], request.last[i], values[i]);
      any = any || include[i];
    }
    // last is left alone when nothing is sent, so small steps add up: for a single datum with an
    // epsilon of 1 and 100 sent, 100.4 and 100.8 stay quiet and 101.2 goes out.
    if (!any) return true;
    // Untagged blocks always carry every datum; only the tagged form leaves out what did not change.
    if (!tagged) include.assign(values.size(), true);
  }
  std::vector<std::byte> payload;
  std::uint32_t count = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!include[i]) continue;
    if (tagged) {
      // The 4-byte id goes in front of the value. A datum without an id of its own gets its
      // position in the definition, counted from 0, so leaving out unchanged datums does not shift
      // the ids.
      const std::uint32_t id =
          datums[i].datumId == SIMCONNECT_UNUSED ? static_cast<std::uint32_t>(i) : datums[i].datumId;
      const auto* idBytes = reinterpret_cast<const std::byte*>(&id);
      payload.insert(payload.end(), idBytes, idBytes + sizeof id);
    }
    payload.insert(payload.end(), values[i].begin(), values[i].end());
    // Counts what this message carries, which is less than the definition holds when unchanged
    // datums are left out.
    ++count;
  }
  send(client,
       messages::objectData(request.requestId, object->id, request.defineId, request.flags, count, payload));
  request.last = std::move(values);
  // Messages sent count towards the limit, not periods in which nothing changed. With a limit of
  // 3, the third message returns false and frame drops the request.
  ++request.sent;
  return !(periodic && request.limit != 0 && request.sent >= request.limit);
}

// Advances the world first and then serves the requests that are due, so clients get the values of
// the new frame. Visual frames and simulation frames are treated alike, with one of each per call.
void Simulation::frame() {
  if (quitting_) return;
  world_.advanceFrame();
  const std::uint64_t now = world_.frame();
  // One-second requests are timed in frames, not by a clock: a rate of 29.97 rounds to 30. The
  // minimum of 1 keeps the modulo below from dividing by zero.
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
        // origin skips that many due periods at the start, and interval leaves out that many
        // between answers. With origin 2 and interval 1, periods 1 and 2 are skipped, 3 is
        // answered, 4 is left out and 5 is answered.
        ++request.periods;
        const bool afterOrigin = request.periods > request.origin;
        // afterOrigin is tested first so that the unsigned subtraction cannot go below zero. The
        // addition is done in 64 bits, because an interval of 4294967295 plus 1 would wrap to 0 in
        // 32 bits and make the modulo divide by zero.
        const bool onInterval =
            afterOrigin &&
            (request.periods - request.origin - 1) % (std::uint64_t{request.interval} + 1) == 0;
        if (onInterval) keep = answer(client, request, true);
      }
      // erase returns the iterator after the removed entry, so a finished request can be dropped
      // in the middle of the walk.
      it = keep ? std::next(it) : client.requests.erase(it);
    }
  }
}

// Writes a client's block into an object. Untagged data must match the definition's size exactly;
// tagged data is left to writeTagged, and the count and size arguments are not checked for it.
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
    // No result at all is blamed on the block, argument 6. A result that holds a value passes that
    // value on as the index.
    if (!refused) return {SIMCONNECT_EXCEPTION_DATA_ERROR, 6};
    if (*refused) return {SIMCONNECT_EXCEPTION_DATA_ERROR, static_cast<std::uint32_t>(**refused)};
    return {};
  }
  if (flags != SIMCONNECT_DATA_SET_FLAG_DEFAULT) return {SIMCONNECT_EXCEPTION_INVALID_ENUM, 3};
  const std::size_t size = definition.size();
  // A count of 0 stands for one element. With a 16-byte definition, a count of 0 or 1 needs a
  // 16-byte block and a count of 3 needs 48 bytes.
  const std::size_t elements = count == 0 ? 1 : count;
  if (unitSize != size) return {SIMCONNECT_EXCEPTION_SIZE_MISMATCH, 5};
  if (block->size() != elements * size) return {SIMCONNECT_EXCEPTION_SIZE_MISMATCH, 6};
  // The values written go into the log by variable name, so tests can read what was sent.
  std::size_t offset = 0;
  // Logs the first element only. The size checks must come before this, because datumText reads
  // from the block without a check of its own.
  for (const Datum& datum : definition.datums) {
    args.emplace_back(datum.name, datumText(datum, block->data() + offset));
    offset += datumSize(datum.type);
  }
  Outcome outcome;
  // The elements go to the same object in order. A refusal does not stop the ones after it, and
  // the client hears about the first refusal only.
  for (std::size_t element = 0; element < elements; ++element) {
    auto refused = writeBlock(world_, *object, definition, std::span(*block).subspan(element * size, size));
    if (refused && outcome.exception == 0)
      outcome = {SIMCONNECT_EXCEPTION_DATA_ERROR, static_cast<std::uint32_t>(*refused)};
  }
  return outcome;
}

// Facility definitions have a table of their own, so one id can name a data definition and a
// facility definition at the same time.
Simulation::Outcome Simulation::addToFacilityDefinition(Client& client, Reader& in, Args& args) {
  const std::uint32_t defineId = in.u32().value_or(0);
  const std::string path = in.str().value_or("");
  if (!complete(in)) return malformed();
  args = {{"definition", std::to_string(defineId)}, {"field", path}};
  auto existing = client.facilityDefinitions.find(defineId);
  if (existing == client.facilityDefinitions.end() &&
      client.facilityDefinitions.size() >= kMaxDefinitionsPerClient) {
    return {SIMCONNECT_EXCEPTION_TOO_MANY_REQUESTS, 1};
  }
  FacilityDefinition& definition = client.facilityDefinitions[defineId];
  if (definition.size() >= kMaxFacilityPathsPerDefinition) return {SIMCONNECT_EXCEPTION_TOO_MANY_REQUESTS, 1};
  switch (definition.add(path)) {
    case FacilityDefinition::Added::kOk:
      return {};
    case FacilityDefinition::Added::kUnknown:
      return {SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED, 2};
    case FacilityDefinition::Added::kMisplaced:
      return {SIMCONNECT_EXCEPTION_DEFINITION_ERROR, 2};
  }
  return {};
}

// Queues a stream for the reply and lets pump send it in portions, so the records of a large
// airport do not all pile up on the link at once.
Simulation::Outcome Simulation::requestFacilityData(Client& client, Reader& in, Args& args) {
  const std::uint32_t defineId = in.u32().value_or(0);
  const std::uint32_t requestId = in.u32().value_or(0);
  const std::string icao = in.str().value_or("");
  const std::string region = in.str().value_or("");
  if (!complete(in)) return malformed();
  args = {{"definition", std::to_string(defineId)},
          {"request", std::to_string(requestId)},
          {"icao", icao},
          {"region", region}};
  auto found = client.facilityDefinitions.find(defineId);
  // Tested before the empty check, so a definition that is both refused and empty reports the
  // definition error and not an unknown id.
  if (found != client.facilityDefinitions.end() && found->second.refused()) {
    return {SIMCONNECT_EXCEPTION_DEFINITION_ERROR, 1};
  }
  if (found == client.facilityDefinitions.end() || found->second.empty()) {
    return {SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 1};
  }
  if (client.streams.size() >= kMaxQueuedFacilityReplies) return {SIMCONNECT_EXCEPTION_TOO_MANY_REQUESTS, 2};
  // An airport the simulator does not have answers with the end message alone.
  client.streams.emplace_back(found->second.snapshot(), world_.findAirport(icao, region), requestId);
  // A missing airport is no exception, so this entry is how the log tells it from one that was
  // found.
  args.emplace_back("found", world_.findAirport(icao, region) ? "1" : "0");
  pump(client.id);
  return {};
}

// Works through the client's replies in the order they were asked for: the front stream hands out
// messages until next() returns false, and only then does the following one start. What does not
// fit on the link keeps its place for the next call.
void Simulation::pump(std::uint32_t clientId) {
  auto it = clients_.find(clientId);
  if (it == clients_.end() || quitting_) return;
  Client& client = it->second;
  Message message;
  // The queue is measured before each message, so the last one sent may take it past the
  // watermark, but no further message follows.
  while (!client.streams.empty() && client.link != nullptr && client.link->queuedBytes() < kPumpWatermark) {
    if (client.streams.front().next(message)) {
      send(client, std::move(message));
    } else {
      client.streams.pop_front();
    }
  }
}

// Once mapped, an id keeps its event: mapping it again is refused, even to the same name. The
// canonical form is stored because notifySubscribers compares names exactly.
Simulation::Outcome Simulation::mapEvent(Client& client, Reader& in, Args& args) {
  const std::uint32_t eventId = in.u32().value_or(0);
  const std::string name = in.str().value_or("");
  if (!complete(in)) return malformed();
  args = {{"event_id", std::to_string(eventId)}, {"event", name}};
  auto canonical = canonicalEventName(name);
  if (!canonical) return {SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED, 2};
  if (client.events.contains(eventId)) return {SIMCONNECT_EXCEPTION_EVENT_ID_DUPLICATE, 1};
  client.events[eventId] = *canonical;
  return {};
}

// The name is looked up before the checks so that the log can show it; an unmapped id is logged
// with an empty name. The group and flags are logged and have no other effect here.
Simulation::Outcome Simulation::transmitEvent(Client& client, Reader& in, Args& args) {
  const std::uint32_t objectId = in.u32().value_or(0);
  const std::uint32_t eventId = in.u32().value_or(0);
  const std::uint32_t data = in.u32().value_or(0);
  const std::uint32_t group = in.u32().value_or(0);
  const std::uint32_t flags = in.u32().value_or(0);
  if (!complete(in)) return malformed();
  auto mapped = client.events.find(eventId);
  const std::string name = mapped == client.events.end() ? std::string() : mapped->second;
  args = {{"object", std::to_string(objectId)},
          {"event_id", std::to_string(eventId)},
          {"event", name},
          {"data", std::to_string(data)},
          {"group", std::to_string(group)},
          {"flags", std::to_string(flags)}};
  if (mapped == client.events.end()) return {SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 2};
  SimObject* object = world_.find(objectId);
  if (object == nullptr) return {SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 1};
  // The effect comes first, so the object has already been acted on when subscribers are told. The
  // sender is told too if it subscribed.
  applyEvent(world_, *object, name, data);
  notifySubscribers(name, data);
  return {};
}

// The id need not be mapped yet: notifySubscribers looks up the name whenever an event fires, so a
// later mapping still takes effect. Until then the log shows an empty name.
Simulation::Outcome Simulation::addToGroup(Client& client, Reader& in, Args& args) {
  const std::uint32_t group = in.u32().value_or(0);
  const std::uint32_t eventId = in.u32().value_or(0);
  const std::uint32_t maskable = in.u32().value_or(0);
  if (!complete(in)) return malformed();
  auto mapped = client.events.find(eventId);
  args = {{"group", std::to_string(group)},
          {"event_id", std::to_string(eventId)},
          {"event", mapped == client.events.end() ? std::string() : mapped->second},
          {"maskable", std::to_string(maskable)}};
  client.groups.emplace(group, eventId);
  return {};
}

// Matches by event name, because each client numbers its events itself. The message carries the
// receiver's own id, and a client whose groups hold several ids for the name gets a message for
// each.
void Simulation::notifySubscribers(const std::string& eventName, std::uint32_t data) {
  for (auto& [id, client] : clients_) {
    for (const auto& [group, eventId] : client.groups) {
      auto mapped = client.events.find(eventId);
      if (mapped != client.events.end() && mapped->second == eventName) {
        send(client, messages::event(group, eventId, data));
      }
    }
  }
}

// Handles four calls with related layouts: the title, the livery (Ex1 only), the tail number (not
// for simulated objects), an airport for parked aircraft or else a position, and the request id.
// The reads must keep that order.
Simulation::Outcome Simulation::createObject(Client& client, std::uint32_t op, Reader& in, Args& args) {
  std::string title = in.str().value_or("");
  std::string livery;
  std::string tail;
  std::string airportId;
  InitPosition position;
  const auto kind = static_cast<Op>(op);
  if (kind == Op::kAICreateNonATCAircraftEx1) livery = in.str().value_or("");
  if (kind != Op::kAICreateSimulatedObject) tail = in.str().value_or("");
  if (kind == Op::kAICreateParkedATCAircraft) {
    airportId = in.str().value_or("");
  } else {
    position = readPosition(in);
  }
  const std::uint32_t requestId = in.u32().value_or(0);
  if (!complete(in)) return malformed();
  args = {{"title", title}};
  if (kind == Op::kAICreateNonATCAircraftEx1) args.emplace_back("livery", livery);
  if (kind != Op::kAICreateSimulatedObject) args.emplace_back("tail", tail);
  if (kind == Op::kAICreateParkedATCAircraft) {
    args.emplace_back("airport", airportId);
  } else {
    args.emplace_back("position", positionText(position));
  }
  args.emplace_back("request", std::to_string(requestId));

  if (world_.objects().size() >= kMaxObjects) return {SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED, 1};
  const AircraftModel* model = world_.catalogue().findAircraft(title);
  SimObject* created = nullptr;
  if (kind == Op::kAICreateSimulatedObject) {
    // A simulated object may use an aircraft's title as well as an object's; the other three calls
    // need an aircraft.
    if (model == nullptr && world_.catalogue().findObject(title) == nullptr) {
      return {SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED, 1};
    }
    created = &world_.createObject(title, position, client.id);
  } else {
    if (model == nullptr) return {SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED, 1};
    // Calls that carry no livery argument get here with an empty name and leave the choice to
    // findLivery.
    const std::string* installed = world_.catalogue().findLivery(*model, livery);
    if (installed == nullptr) return {SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED, 2};
    if (kind == Op::kAICreateParkedATCAircraft) {
      auto airport = world_.findAirport(airportId);
      if (!airport) return {SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED, 3};
      // The first parking spot with nothing standing on it.
      std::optional<ParkingSpot> free;
      // Spots are tried in the order parkingSpots lists them. Positions are read afresh, so a
      // parked aircraft that has moved away frees its spot. Only objects of kind kParked occupy
      // one.
      for (const ParkingSpot& spot : parkingSpots(*airport)) {
        bool taken = false;
        for (const SimObject* other : world_.objects()) {
          if (other->kind != ObjectKind::kParked) continue;
          const double dLat = world_.value(*other, "PLANE LATITUDE") - spot.latitude;
          const double dLon = world_.value(*other, "PLANE LONGITUDE") - spot.longitude;
          // 1e-7 of a degree of latitude is about a centimetre, enough to absorb rounding without
          // reaching a neighbouring spot.
          taken = taken || (std::fabs(dLat) < 1e-7 && std::fabs(dLon) < 1e-7);
        }
        if (!taken) {
          free = spot;
          break;
        }
      }
      if (!free) return {SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED, 3};
      // Takes over the spot's latitude and longitude unchanged, which is what lets the search
      // above recognise the spot as taken next time.
      InitPosition parked{free->latitude, free->longitude, 0, 0, 0, free->heading, true, 0};
      created = &world_.createAircraft(*model, *installed, tail, parked, client.id, ObjectKind::kParked);
      created->strings[parseVariable("AI TRAFFIC ASSIGNED PARKING")->key()] =
          airport->icao + " " + free->label;
    } else {
      created = &world_.createAircraft(*model, *installed, tail, position, client.id, ObjectKind::kAircraft);
    }
  }
  args.emplace_back("assigned", std::to_string(created->id));
  // The object already exists here; only the message with its id is held back. It is stored with
  // the client's id and not a pointer, since the client may disconnect before the release.
  if (holdAssignedIds_) {
    heldAssignments_.emplace_back(client.id, messages::assignedObjectId(requestId, created->id));
  } else {
    send(client, messages::assignedObjectId(requestId, created->id));
  }
  return {};
}

// The user's own object is refused in the same way as an unknown id. The request id is logged, and
// success sends no message.
Simulation::Outcome Simulation::releaseControl(Client& /*client*/, Reader& in, Args& args) {
  const std::uint32_t objectId = in.u32().value_or(0);
  const std::uint32_t requestId = in.u32().value_or(0);
  if (!complete(in)) return malformed();
  args = {{"object", std::to_string(objectId)}, {"request", std::to_string(requestId)}};
  SimObject* object = world_.find(objectId);
  if (object == nullptr || object->kind == ObjectKind::kUser)
    return {SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 1};
  object->aiControlled = false;
  return {};
}

// Periodic requests that read the object are not touched here: answer finds it missing when it
// next runs for them, and frame then drops them.
Simulation::Outcome Simulation::removeObject(Client& /*client*/, Reader& in, Args& args) {
  const std::uint32_t objectId = in.u32().value_or(0);
  const std::uint32_t requestId = in.u32().value_or(0);
  if (!complete(in)) return malformed();
  args = {{"object", std::to_string(objectId)}, {"request", std::to_string(requestId)}};
  if (!world_.remove(objectId)) return {SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 1};
  return {};
}

// Sends the matching entries in numbered parts of a set size, all within this one call.
Simulation::Outcome Simulation::enumerateLiveries(Client& client, Reader& in, Args& args) {
  const std::uint32_t requestId = in.u32().value_or(0);
  const std::uint32_t type = in.u32().value_or(0);
  if (!complete(in)) return malformed();
  args = {{"request", std::to_string(requestId)}, {"type", std::to_string(type)}};
  if (type > SIMCONNECT_SIMOBJECT_TYPE_GROUND) return {SIMCONNECT_EXCEPTION_INVALID_ENUM, 2};
  std::vector<std::pair<std::string, std::string>> entries;
  if (type == SIMCONNECT_SIMOBJECT_TYPE_USER) {
    entries.emplace_back(world_.user().title, world_.user().livery);
  } else {
    entries = world_.catalogue().liveries(type);
  }
  // At least 1, so that a setting of 0 does not divide by zero on the next line.
  const std::size_t perPart = std::max<std::uint32_t>(1, settings_.liveryEntriesPerMessage);
  // Rounds up: 45 entries at 20 each give (45 + 19) / 20 = 3 parts, of 20, 20 and 5. An empty list
  // still makes one part, so the client gets an answer.
  const std::size_t parts = std::max<std::size_t>(1, (entries.size() + perPart - 1) / perPart);
  for (std::size_t part = 0; part < parts; ++part) {
    const std::size_t begin = part * perPart;
    const std::size_t end = std::min(entries.size(), begin + perPart);
    send(client,
         messages::liveryList(requestId, static_cast<std::uint32_t>(part), static_cast<std::uint32_t>(parts),
                              std::span(entries).subspan(begin, end - begin)));
  }
  args.emplace_back("entries", std::to_string(entries.size()));
  args.emplace_back("parts", std::to_string(parts));
  return {};
}

// Unlike transmitEvent, this needs no mapping and writes no log entry. False means an unknown
// event or object, and then nothing has been applied or sent.
bool Simulation::fireEvent(std::string_view name, std::uint32_t data, std::uint32_t objectId) {
  auto canonical = canonicalEventName(name);
  SimObject* object = world_.find(objectId);
  if (!canonical || canonical->empty() || object == nullptr) return false;
  applyEvent(world_, *object, *canonical, data);
  notifySubscribers(*canonical, data);
  return true;
}

// Client 0 addresses everyone and gives true even with nobody connected. The code, send id and
// index go out as given, so a test can report a failure for a call that in fact succeeded.
bool Simulation::raiseException(std::uint32_t clientId, std::uint32_t code, std::uint32_t sendId,
                                std::uint32_t index) {
  if (clientId != 0 && !clients_.contains(clientId)) return false;
  for (auto& [id, client] : clients_) {
    if (clientId == 0 || clientId == id) send(client, messages::exception(code, sendId, index));
  }
  return true;
}

// Switching the hold off sends the held ids in the order the objects were created and drops those
// of clients that have left. Switching it on affects later creations only.
void Simulation::holdAssignedIds(bool hold) {
  holdAssignedIds_ = hold;
  if (hold) return;
  for (auto& [clientId, message] : heldAssignments_) {
    if (auto it = clients_.find(clientId); it != clients_.end()) send(it->second, std::move(message));
  }
  heldAssignments_.clear();
}

void Simulation::quit() {
  if (quitting_) return;
  // Set before anything is sent, so a later handle, frame or pump returns at once and a second
  // quit sends nothing.
  quitting_ = true;
  for (auto& [id, client] : clients_) {
    // Replies still waiting in the streams are dropped, so the quit message goes out without
    // waiting for them. The link is closed only after the message has been handed to it.
    client.streams.clear();
    send(client, messages::quit());
    if (client.link != nullptr) client.link->close();
  }
}

}  // namespace simhost
