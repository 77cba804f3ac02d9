// The message layouts at the byte offsets the simulator's SDK gives them: callers read the messages
// of either client library through the same offsets, and simhost writes them through these structs.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "simconnect_api.h"

namespace {

// offsetof is not defined for classes whose members sit in a base and a derived class, as these do.
template <typename Message, typename Field>
std::size_t offsetIn(Field Message::*field) {
  // A real object is needed because the offset is worked out from two addresses, the member's and
  // the object's own. The empty braces zero a plain struct and give the const object the
  // initializer it must have.
  const Message message{};
  // Both addresses are viewed as std::byte pointers so that the subtraction counts bytes, not
  // whole fields. Message is deduced as the class that declares the member, so naming an inherited
  // member through a derived struct would measure it from the start of the base.
  return static_cast<std::size_t>(reinterpret_cast<const std::byte*>(&(message.*field)) -
                                  reinterpret_cast<const std::byte*>(&message));
}

// One row of the layout table: a label printed when the check fails, the offset measured in this
// build, and the offset it has to have.
struct FieldAt {
  std::string field;
  std::size_t offset;
  std::size_t expected;
};

// Offsets depend on each other, which makes a wrong row easy to trace. dwID sits at 8 and takes
// four bytes, so the first field of a derived message lands at 12. In the exception message three
// four-byte fields then follow at 12, 16 and 20. A field widened, inserted or padded by the
// compiler moves the ones after it.
TEST(MessageLayout, FieldsSitWhereTheSdkPutsThem) {
  // Late fields stand in for those before them that have no row. OPEN.dwSimConnectVersionMajor at
  // 284 fixes the total size of the 272 bytes from the application name at 12 up to it, and
  // INITPOSITION.Heading at 40 does the same for the 40 bytes ahead of it. Rows for dwData, Data
  // and rgData matter most to readers of variable-length messages, because the payload begins
  // there.
  const FieldAt fields[] = {
      {"RECV.dwID", offsetIn(&SIMCONNECT_RECV::dwID), 8},
      {"EXCEPTION.dwException", offsetIn(&SIMCONNECT_RECV_EXCEPTION::dwException), 12},
      {"EXCEPTION.dwSendID", offsetIn(&SIMCONNECT_RECV_EXCEPTION::dwSendID), 16},
      {"EXCEPTION.dwIndex", offsetIn(&SIMCONNECT_RECV_EXCEPTION::dwIndex), 20},
      {"OPEN.szApplicationName", offsetIn(&SIMCONNECT_RECV_OPEN::szApplicationName), 12},
      {"OPEN.dwSimConnectVersionMajor", offsetIn(&SIMCONNECT_RECV_OPEN::dwSimConnectVersionMajor), 284},
      {"EVENT.uGroupID", offsetIn(&SIMCONNECT_RECV_EVENT::uGroupID), 12},
      {"EVENT.uEventID", offsetIn(&SIMCONNECT_RECV_EVENT::uEventID), 16},
      {"EVENT.dwData", offsetIn(&SIMCONNECT_RECV_EVENT::dwData), 20},
      {"EVENT_EX1.uGroupID", offsetIn(&SIMCONNECT_RECV_EVENT_EX1::uGroupID), 12},
      {"EVENT_EX1.uEventID", offsetIn(&SIMCONNECT_RECV_EVENT_EX1::uEventID), 16},
      {"EVENT_EX1.dwData0", offsetIn(&SIMCONNECT_RECV_EVENT_EX1::dwData0), 20},
      {"EVENT_EX1.dwData4", offsetIn(&SIMCONNECT_RECV_EVENT_EX1::dwData4), 36},
      {"SIMOBJECT_DATA.dwRequestID", offsetIn(&SIMCONNECT_RECV_SIMOBJECT_DATA::dwRequestID), 12},
      {"SIMOBJECT_DATA.dwObjectID", offsetIn(&SIMCONNECT_RECV_SIMOBJECT_DATA::dwObjectID), 16},
      {"SIMOBJECT_DATA.dwDefineID", offsetIn(&SIMCONNECT_RECV_SIMOBJECT_DATA::dwDefineID), 20},
      {"SIMOBJECT_DATA.dwDefineCount", offsetIn(&SIMCONNECT_RECV_SIMOBJECT_DATA::dwDefineCount), 36},
      {"SIMOBJECT_DATA.dwData", offsetIn(&SIMCONNECT_RECV_SIMOBJECT_DATA::dwData), 40},
      {"ASSIGNED_OBJECT_ID.dwRequestID", offsetIn(&SIMCONNECT_RECV_ASSIGNED_OBJECT_ID::dwRequestID), 12},
      {"ASSIGNED_OBJECT_ID.dwObjectID", offsetIn(&SIMCONNECT_RECV_ASSIGNED_OBJECT_ID::dwObjectID), 16},
      {"FACILITY_DATA.UserRequestId", offsetIn(&SIMCONNECT_RECV_FACILITY_DATA::UserRequestId), 12},
      {"FACILITY_DATA.ParentUniqueRequestId", offsetIn(&SIMCONNECT_RECV_FACILITY_DATA::ParentUniqueRequestId),
       20},
      {"FACILITY_DATA.Type", offsetIn(&SIMCONNECT_RECV_FACILITY_DATA::Type), 24},
      {"FACILITY_DATA.IsListItem", offsetIn(&SIMCONNECT_RECV_FACILITY_DATA::IsListItem), 28},
      {"FACILITY_DATA.ItemIndex", offsetIn(&SIMCONNECT_RECV_FACILITY_DATA::ItemIndex), 32},
      {"FACILITY_DATA.ListSize", offsetIn(&SIMCONNECT_RECV_FACILITY_DATA::ListSize), 36},
      {"FACILITY_DATA.Data", offsetIn(&SIMCONNECT_RECV_FACILITY_DATA::Data), 40},
      {"FACILITY_DATA_END.RequestId", offsetIn(&SIMCONNECT_RECV_FACILITY_DATA_END::RequestId), 12},
      {"LIST_TEMPLATE.dwArraySize", offsetIn(&SIMCONNECT_RECV_LIST_TEMPLATE::dwArraySize), 16},
      {"LIST_TEMPLATE.dwEntryNumber", offsetIn(&SIMCONNECT_RECV_LIST_TEMPLATE::dwEntryNumber), 20},
      {"LIST_TEMPLATE.dwOutOf", offsetIn(&SIMCONNECT_RECV_LIST_TEMPLATE::dwOutOf), 24},
      {"LIVERY_LIST.rgData", offsetIn(&SIMCONNECT_RECV_ENUMERATE_SIMOBJECT_AND_LIVERY_LIST::rgData), 28},
      {"LIVERY.LiveryName", offsetIn(&SIMCONNECT_ENUMERATE_SIMOBJECT_LIVERY::LiveryName), 256},
      {"INITPOSITION.Heading", offsetIn(&SIMCONNECT_DATA_INITPOSITION::Heading), 40},
      {"INITPOSITION.OnGround", offsetIn(&SIMCONNECT_DATA_INITPOSITION::OnGround), 48},
      {"INITPOSITION.Airspeed", offsetIn(&SIMCONNECT_DATA_INITPOSITION::Airspeed), 52},
  };
  // EXPECT_EQ keeps going after a mismatch, so one run lists every field that moved. The first
  // label in the output usually points at the cause.
  for (const FieldAt& f : fields) EXPECT_EQ(f.offset, f.expected) << f.field;
}

// Values are held as long long so that signed enumerators and unsigned 32-bit constants fit in one
// table without wrapping. 4000000000, for instance, is above the signed 32-bit limit of
// 2147483647.
struct Number {
  std::string name;
  long long value;
  long long expected;
};

// The numbers a real simulator sends and expects: a missing or extra enumerator shifts every later one.
TEST(SdkNumbers, MatchTheSimulators) {
  // The last row of each run of enumerators covers the gaps before it: one left out between
  // OUT_OF_BOUNDS (31) and INTERNAL (44) would show up only as 43 in the INTERNAL row. The two
  // airspeed rows also check signedness, since a constant defined as a signed -1 would widen to -1
  // here and not equal 0xFFFFFFFF.
  const Number numbers[] = {
      {"EXCEPTION_TOO_MANY_REQUESTS", SIMCONNECT_EXCEPTION_TOO_MANY_REQUESTS, 12},
      {"EXCEPTION_INVALID_DATA_TYPE", SIMCONNECT_EXCEPTION_INVALID_DATA_TYPE, 18},
      {"EXCEPTION_DATA_ERROR", SIMCONNECT_EXCEPTION_DATA_ERROR, 20},
      {"EXCEPTION_CREATE_OBJECT_FAILED", SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED, 22},
      {"EXCEPTION_INVALID_ENUM", SIMCONNECT_EXCEPTION_INVALID_ENUM, 27},
      {"EXCEPTION_DEFINITION_ERROR", SIMCONNECT_EXCEPTION_DEFINITION_ERROR, 28},
      {"EXCEPTION_DATUM_ID", SIMCONNECT_EXCEPTION_DATUM_ID, 30},
      {"EXCEPTION_OUT_OF_BOUNDS", SIMCONNECT_EXCEPTION_OUT_OF_BOUNDS, 31},
      {"EXCEPTION_INTERNAL", SIMCONNECT_EXCEPTION_INTERNAL, 44},
      {"RECV_ID_EVENT_EX1", SIMCONNECT_RECV_ID_EVENT_EX1, 27},
      {"RECV_ID_FACILITY_DATA", SIMCONNECT_RECV_ID_FACILITY_DATA, 28},
      {"RECV_ID_ENUMERATE_SIMOBJECT_AND_LIVERY_LIST", SIMCONNECT_RECV_ID_ENUMERATE_SIMOBJECT_AND_LIVERY_LIST,
       38},
      {"FACILITY_DATA_TAXI_PARKING_AIRLINE", SIMCONNECT_FACILITY_DATA_TAXI_PARKING_AIRLINE, 28},
      {"GROUP_PRIORITY_HIGHEST", SIMCONNECT_GROUP_PRIORITY_HIGHEST, 1},
      {"GROUP_PRIORITY_LOWEST", SIMCONNECT_GROUP_PRIORITY_LOWEST, 4000000000LL},
      {"INITPOSITION_AIRSPEED_CRUISE", SIMCONNECT_INITPOSITION_AIRSPEED_CRUISE, 0xFFFFFFFFLL},
      {"INITPOSITION_AIRSPEED_KEEP", SIMCONNECT_INITPOSITION_AIRSPEED_KEEP, 0xFFFFFFFELL},
  };
  // Both sides are already long long, so the comparison involves no signed and unsigned mix that
  // could hide a wrong sign.
  for (const Number& n : numbers) EXPECT_EQ(n.value, n.expected) << n.name;
}

}  // namespace
