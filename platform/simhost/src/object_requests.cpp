// AI objects: created by a client (free, parked at an airport, or a plain object), released, removed.
#include "simulation.h"

#include <cmath>

#include "simconnect_api.h"
#include "text_util.h"

namespace simhost {
namespace {

using simconnect::wire::Op;
using simconnect::wire::Reader;

// The order of these reads is the wire layout: six floating-point numbers, then two 32-bit
// integers. A field that cannot be read becomes 0, so the caller has to check complete() before it
// uses the result.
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

// Eight comma-separated values in the order readPosition takes them, with the ground flag as 1 or
// 0.
std::string positionText(const InitPosition& p) {
  return numberText(p.latitude) + "," + numberText(p.longitude) + "," + numberText(p.altitudeFeet) + "," +
         numberText(p.pitch) + "," + numberText(p.bank) + "," + numberText(p.heading) + "," +
         (p.onGround ? "1" : "0") + "," + numberText(p.airspeed);
}

}  // namespace

// One handler for the creation requests, whose layouts differ: the operation decides which of
// livery, tail, airport and position are present. Each read starts where the last one ended, so
// these branches must match the sender's order. The checks that can refuse the request come before
// the world is changed, so a refusal leaves no object behind.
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
  // Filled in before the checks below, so that a refused creation still reports what was asked
  // for.
  args = {{"title", title}};
  if (kind == Op::kAICreateNonATCAircraftEx1) args.emplace_back("livery", livery);
  if (kind != Op::kAICreateSimulatedObject) args.emplace_back("tail", tail);
  if (kind == Op::kAICreateParkedATCAircraft) {
    args.emplace_back("airport", airportId);
  } else {
    args.emplace_back("position", positionText(position));
  }
  args.emplace_back("request", std::to_string(requestId));

  // The limit is on the world's whole object list, not on what this client has created.
  if (world_.objects().size() >= kMaxObjects) return {SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED, 1};
  const AircraftModel* model = world_.catalogue().findAircraft(title);
  SimObject* created = nullptr;
  // A plain object may carry an aircraft's title as well as an object's, but it is then created
  // without a livery or tail number.
  if (kind == Op::kAICreateSimulatedObject) {
    if (model == nullptr && world_.catalogue().findObject(title) == nullptr) {
      return {SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED, 1};
    }
    created = &world_.createObject(title, position, client.id);
  } else {
    if (model == nullptr) return {SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED, 1};
    // Only the Ex1 request carries a livery name. For the other kinds the name stays empty and
    // findLivery decides what that selects.
    const std::string* installed = world_.catalogue().findLivery(*model, livery);
    if (installed == nullptr) return {SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED, 2};
    if (kind == Op::kAICreateParkedATCAircraft) {
      auto airport = world_.findAirport(airportId);
      if (!airport) return {SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED, 3};
      // The first parking spot with nothing standing on it.
      std::optional<ParkingSpot> free;
      for (const ParkingSpot& spot : parkingSpots(*airport)) {
        bool taken = false;
        for (const SimObject* other : world_.objects()) {
          // Only objects created as parked can occupy a spot; other kinds are passed over.
          if (other->kind != ObjectKind::kParked) continue;
          const double dLat = world_.value(*other, "PLANE LATITUDE") - spot.latitude;
          const double dLon = world_.value(*other, "PLANE LONGITUDE") - spot.longitude;
          // Both differences must be under the tolerance, since positions read back as
          // floating-point numbers need not match the spot exactly. A difference of 0.00000005 is
          // the same place, one of 0.000001 is not.
          taken = taken || (std::fabs(dLat) < 1e-7 && std::fabs(dLon) < 1e-7);
        }
        if (!taken) {
          free = spot;
          break;
        }
      }
      // A full airport is refused like an unknown one, with index 3: the airport follows title and
      // tail in this request.
      if (!free) return {SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED, 3};
      // Standing still on the ground, level, with the spot's heading; altitude and airspeed are
      // given as 0.
      InitPosition parked{free->latitude, free->longitude, 0, 0, 0, free->heading, true, 0};
      created = &world_.createAircraft(*model, *installed, tail, parked, client.id, ObjectKind::kParked);
      // Airport and spot joined by a space: code "LSZH" and label "A5" are stored as "LSZH A5".
      created->strings[parseVariable("AI TRAFFIC ASSIGNED PARKING")->key()] =
          airport->icao + " " + free->label;
    } else {
      created = &world_.createAircraft(*model, *installed, tail, position, client.id, ObjectKind::kAircraft);
    }
  }
  args.emplace_back("assigned", std::to_string(created->id));
  // The object already exists at this point. Holding delays only the message that tells the client
  // its id, and the client's id is kept beside it so that it can be delivered later.
  if (holdAssignedIds_) {
    heldAssignments_.emplace_back(client.id, messages::assignedObjectId(requestId, created->id));
  } else {
    send(client, messages::assignedObjectId(requestId, created->id));
  }
  return {};
}

Simulation::Outcome Simulation::releaseControl(Client& /*client*/, Reader& in, Args& args) {
  const std::uint32_t objectId = in.u32().value_or(0);
  const std::uint32_t requestId = in.u32().value_or(0);
  if (!complete(in)) return malformed();
  args = {{"object", std::to_string(objectId)}, {"request", std::to_string(requestId)}};
  SimObject* object = world_.find(objectId);
  // The user's aircraft is refused with the same answer as an id that does not exist.
  if (object == nullptr || object->kind == ObjectKind::kUser)
    return {SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 1};
  // Clears the flag and nothing else: the object stays in the world and keeps its id.
  object->aiControlled = false;
  return {};
}

Simulation::Outcome Simulation::removeObject(Client& /*client*/, Reader& in, Args& args) {
  const std::uint32_t objectId = in.u32().value_or(0);
  const std::uint32_t requestId = in.u32().value_or(0);
  if (!complete(in)) return malformed();
  args = {{"object", std::to_string(objectId)}, {"request", std::to_string(requestId)}};
  // World::remove decides whether the object may go, and its refusal reaches the client as an
  // unrecognized id.
  if (!world_.remove(objectId)) return {SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 1};
  return {};
}

}  // namespace simhost
