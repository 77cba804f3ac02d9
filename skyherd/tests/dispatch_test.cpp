// The dispatcher's decoding of each message kind, on messages built byte by byte, including the
// malformed ones no well-behaved simulator sends.
#include "dispatch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace skyherd {
namespace {

using ::testing::ElementsAre;

// A received message: the size field is filled in last, from what was appended.
class Message {
 public:
  // Writes the 12-byte header that starts each message: size, version, kind. The zero is only a
  // placeholder, which bytes() overwrites once the full length is known.
  explicit Message(std::uint32_t kind) { u32(0).u32(1).u32(kind); }
  // Values go in as their raw in-memory bytes, in host byte order. Returning the message lets
  // fields be chained in wire order.
  Message& u32(std::uint32_t value) { return raw(&value, sizeof value); }
  Message& f32(float value) { return raw(&value, sizeof value); }
  Message& f64(double value) { return raw(&value, sizeof value); }
  // A text field of `width` bytes, NUL-padded; a text as long as the field has no NUL.
  Message& text(const std::string& value, std::size_t width) {
    std::vector<char> field(width, '\0');
    // The min keeps the copy inside the field: a 300-character text in a 256-byte field loses its
    // last 44 characters instead of overrunning the buffer.
    std::memcpy(field.data(), value.data(), std::min(value.size(), width));
    return raw(field.data(), width);
  }
  Message& fill(std::size_t count, unsigned char value) {
    bytes_.insert(bytes_.end(), count, std::byte{value});
    return *this;
  }
  // The bytes with the size field saying `declared` (default: all of them).
  std::vector<std::byte> bytes(std::optional<std::uint32_t> declared = std::nullopt) const {
    // Works on a copy, so one message can be serialised repeatedly with different sizes. A smaller
    // `declared` doesn't remove any bytes; it only makes the size field claim fewer, so a decoder
    // that trusted the buffer length would still see the rest and fail the truncation tests.
    std::vector<std::byte> out = bytes_;
    const std::uint32_t size = declared.value_or(static_cast<std::uint32_t>(out.size()));
    // Needs at least four bytes in the buffer, which the constructor's header guarantees.
    std::memcpy(out.data(), &size, sizeof size);
    return out;
  }

 private:
  // Appends with no alignment padding, so a gap in the wire layout has to be written out with
  // fill().
  Message& raw(const void* data, std::size_t size) {
    const auto* first = static_cast<const std::byte*>(data);
    bytes_.insert(bytes_.end(), first, first + size);
    return *this;
  }
  std::vector<std::byte> bytes_;
};

// Builds 24 bytes: the header, then group at offset 12, event id at 16 and data at 20. Declaring
// 20 therefore cuts off exactly the data word.
Message event(std::uint32_t eventId, std::uint32_t data, std::uint32_t group = 1008) {
  Message m(SIMCONNECT_RECV_ID_EVENT);
  m.u32(group).u32(eventId).u32(data);
  return m;
}

// Object data: request, object, definition, flags, entry, out of, datum count, then the payload.
Message objectData(std::uint32_t request, std::uint32_t object, std::uint32_t definition) {
  Message m(SIMCONNECT_RECV_ID_SIMOBJECT_DATA);
  // Seven words after the 12-byte header put the payload at offset 40. The block sizes and cut
  // points in the object data tests are counted from there.
  m.u32(request).u32(object).u32(definition).u32(0).u32(0).u32(0).u32(1);
  return m;
}

// 20 bytes in all, with the object id in the last four; declaring 16 leaves the request readable
// but not the object.
Message assigned(std::uint32_t request, std::uint32_t object) {
  Message m(SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID);
  m.u32(request).u32(object);
  return m;
}

struct Livery {
  std::string title;
  std::string livery;
};

// The header is 28 bytes, with the out-of count at offset 24, and each entry adds 512. `claimed`
// replaces the entry count in the header without changing what is carried, so a message can
// promise more than it holds.
Message liveryList(std::uint32_t entryNumber, std::uint32_t outOf, const std::vector<Livery>& entries,
                   std::optional<std::uint32_t> claimed = std::nullopt) {
  Message m(SIMCONNECT_RECV_ID_ENUMERATE_SIMOBJECT_AND_LIVERY_LIST);
  m.u32(77).u32(claimed.value_or(static_cast<std::uint32_t>(entries.size()))).u32(entryNumber).u32(outOf);
  for (const auto& entry : entries) m.text(entry.title, 256).text(entry.livery, 256);
  return m;
}

StoreOutcome store(LibraryState& state, const Message& message,
                   std::optional<std::uint32_t> declared = std::nullopt) {
  // Held in a named local so the buffer outlives the decoding call. The state belongs to the
  // caller, so successive calls accumulate in it.
  const auto bytes = message.bytes(declared);
  return storeMessage(state, bytes);
}

// Zero marks a free slot, so an object id of 0 could not be told apart from no object at all.
bool allSlotsEmpty(const LibraryState& state) {
  return std::all_of(state.registeredObjects.begin(), state.registeredObjects.end(),
                     [](std::uint32_t slot) { return slot == 0; });
}

TEST(DispatchEvents, GroundServiceEventsSetTheirFlagsWhateverTheGroup) {
  LibraryState state;
  EXPECT_TRUE(state.gsxMenuStateChanged);  // true at load
  // Cleared by hand, since it starts out true; otherwise the check after the toggle would pass
  // even if the event had done nothing.
  state.gsxMenuStateChanged = false;

  EXPECT_EQ(store(state, event(kExternalSystemToggle, 3, 0xFFFFFFFFu)).result, -1);
  EXPECT_EQ(state.gsxMenuState, 3);
  EXPECT_TRUE(state.gsxMenuStateChanged);
  EXPECT_FALSE(state.gsxToolbarRequested);

  EXPECT_EQ(store(state, event(kExternalSystemSet, 9, 0)).result, -1);
  EXPECT_TRUE(state.gsxToolbarRequested);
  // The second event carried 9, yet the menu state is still 3: this event raises the toolbar flag
  // and its data word is not stored.
  EXPECT_EQ(state.gsxMenuState, 3);

  // The data word is signed on the way out.
  store(state, event(kExternalSystemToggle, 0xFFFFFFFEu));
  EXPECT_EQ(state.gsxMenuState, -2);
}

// Both messages carry a non-zero data word, so a wrongly accepted one would show up in the menu
// state or its flag.
TEST(DispatchEvents, OtherAndTruncatedEventsChangeNothing) {
  LibraryState state;
  state.gsxMenuStateChanged = false;
  EXPECT_EQ(store(state, event(kGearUp, 1)).result, -1);
  // Event 37 cut before its data word.
  EXPECT_EQ(store(state, event(kExternalSystemToggle, 5), 20).result, -1);
  EXPECT_FALSE(state.gsxMenuStateChanged);
  EXPECT_FALSE(state.gsxToolbarRequested);
  EXPECT_EQ(state.gsxMenuState, 0);
}

TEST(DispatchObjectData, OwnAircraftBlockFillsTheRecordAndLeavesThePaddingZero) {
  LibraryState state;
  Message m = objectData(kRequestOwnAircraft, 1, kDefOwnAircraft);
  // Offsets within the payload: latitude 0, longitude 8, active frequency 72, volume 88, status
  // 96. The fills stand for fields this test doesn't check and for gaps.
  m.f64(42.5).f64(-88.25).fill(56, 0).f64(121.9).fill(8, 0).f32(0.8f).fill(4, 0).u32(1).fill(4, 0);
  // Continues at offset 104 with the transponder code, sent as a double holding 4608 (0x1200),
  // then its state at 112, wind direction at 152 and the time float at 168, which ends the block
  // at 172.
  m.f64(0x1200).u32(3).fill(36, 0).f64(250.0).f64(9.0).f32(1.5f);
  m.fill(4, 0xAB);  // bytes after the block are not the record's
  // Guards the hand-counted layout: a slip in one of the fills would otherwise surface as a
  // puzzling field mismatch further down.
  ASSERT_EQ(m.bytes().size(), 40u + 172u + 4u);
  EXPECT_EQ(store(state, m).result, -1);
  EXPECT_EQ(state.ownAircraft.latitude, 42.5);
  EXPECT_EQ(state.ownAircraft.longitude, -88.25);
  EXPECT_EQ(state.ownAircraft.com1_active, 121.9);
  EXPECT_EQ(state.ownAircraft.com1_volume, 0.8f);
  EXPECT_EQ(state.ownAircraft.com1_status, 1);
  EXPECT_EQ(state.ownAircraft.transponder_code, 0x1200);
  EXPECT_EQ(state.ownAircraft.transponder_state, 3);
  EXPECT_EQ(state.ownAircraft.wind_direction, 250.0);
  EXPECT_EQ(state.ownAircraft.absolute_time, 1.5f);
  // Still zero although four 0xAB bytes followed the block, so the copy stopped at 172 bytes.
  EXPECT_THAT(state.ownAircraft.padding, ElementsAre(0, 0, 0, 0));
  // The GSX values are keyed by definition, and this was definition 17.
  EXPECT_EQ(state.gsxRemoteControl, 0.0f);
  EXPECT_EQ(state.gsxPushbackStatus, 0.0f);
  EXPECT_EQ(state.gsxStarted, 0.0f);
}

TEST(DispatchObjectData, PerObjectSamplesAreKeptPerObjectAndReplaced) {
  LibraryState state;
  Message first = objectData(kRequestTraffic, 101, kDefTraffic);
  first.f64(870).f64(3000).f64(180);
  Message second = objectData(kRequestTraffic, 101, kDefTraffic);
  second.f64(880).f64(3100).f64(190);
  Message other = objectData(kRequestTraffic, 555, kDefTraffic);
  other.f64(1).f64(2).f64(3);
  store(state, first);
  store(state, second);
  store(state, other);
  // Three samples for two objects leave two entries. The size is asserted before the lookups
  // because operator[] would add a missing key and hide its absence.
  ASSERT_EQ(state.traffic.size(), 2u);
  EXPECT_EQ(state.traffic[101].ground_altitude, 880);
  EXPECT_EQ(state.traffic[101].plane_altitude, 3100);
  EXPECT_EQ(state.traffic[101].ground_velocity, 190);
  EXPECT_EQ(state.traffic[555].ground_velocity, 3);

  Message clearance = objectData(kRequestGroundClearance, 101, kDefGroundClearance);
  clearance.f64(2120.5);
  Message altitude = objectData(kRequestPlaneAltitude, 101, kDefPlaneAltitude);
  altitude.f64(3100.25);
  store(state, clearance);
  store(state, altitude);
  // at() throws for a missing object, so a lost sample fails the test here rather than reading as
  // zero.
  EXPECT_EQ(state.groundClearance.at(101), 2120.5);
  EXPECT_EQ(state.planeAltitude.at(101), 3100.25);
  EXPECT_FALSE(state.groundClearance.contains(555));
}

TEST(DispatchObjectData, GateAndGroundServiceValues) {
  LibraryState state;
  Message gate = objectData(kRequestGate, 1, kDefGate);
  // The three gate words are read as signed 32-bit integers, so 0xFFFFFFFF comes out as -1.
  gate.u32(7).u32(12).u32(0xFFFFFFFFu);
  store(state, gate);
  EXPECT_EQ(state.gate.gate_name, 7);
  EXPECT_EQ(state.gate.gate_number, 12);
  EXPECT_EQ(state.gate.gate_suffix, -1);

  Message remote = objectData(kRequestRemoteControl, 1, kDefRemoteControl);
  remote.f32(1.0f);
  Message pushback = objectData(kRequestPushbackStatus, 1, kDefPushbackStatus);
  pushback.f32(3.0f);
  // Known by definition, whichever request id brought it.
  Message started = objectData(4242, 1, kDefStarted);
  started.f32(1.0f);
  store(state, remote);
  store(state, pushback);
  store(state, started);
  EXPECT_EQ(state.gsxRemoteControl, 1.0f);
  EXPECT_EQ(state.gsxPushbackStatus, 3.0f);
  EXPECT_EQ(state.gsxStarted, 1.0f);
}

TEST(DispatchObjectData, IdentityTextsAreCutToTheirFieldAndAlwaysTerminated) {
  LibraryState state;
  const std::string full32(32, 'T');  // no NUL inside its field
  Message m = objectData(kRequestIdentity, 1, kDefIdentity);
  // The block is 32 + 32 + 4 + 32 + 256 = 356 bytes. The first and last texts fill their fields,
  // so without a forced terminator reading them back would run on into whatever follows.
  m.text(full32, 32).text("N320CV", 32).u32(1).text("CJ320", 32).text(std::string(256, 'X'), 256);
  store(state, m);
  // The last byte of the field is given up to the terminator: 32 characters sent, 31 kept. The
  // 256-byte title likewise keeps 255.
  EXPECT_EQ(std::string(state.identity.atc_type), std::string(31, 'T'));
  EXPECT_EQ(std::string(state.identity.atc_id), "N320CV");
  EXPECT_EQ(state.identity.atc_heavy, 1);
  EXPECT_EQ(std::string(state.identity.atc_model), "CJ320");
  EXPECT_EQ(std::string(state.identity.title), std::string(255, 'X'));
}

// Each block stops short of its full size: 171 of 172 bytes, 16 of 24, 355 of 356, 8 of 12, 3 of
// 4. All go into one state, so the checks at the end cover every message, and the non-zero fills
// would expose a partial copy.
TEST(DispatchObjectData, ShortBlocksAreIgnored) {
  LibraryState state;
  Message own = objectData(kRequestOwnAircraft, 1, kDefOwnAircraft);
  own.fill(171, 0x11);
  Message traffic = objectData(kRequestTraffic, 101, kDefTraffic);
  traffic.f64(1).f64(2);
  Message identity = objectData(kRequestIdentity, 1, kDefIdentity);
  identity.fill(355, 'A');
  Message gate = objectData(kRequestGate, 1, kDefGate);
  gate.u32(1).u32(2);
  Message remote = objectData(kRequestRemoteControl, 1, kDefRemoteControl);
  remote.fill(3, 0x3F);
  // A complete block that the message's own size field cuts short.
  Message clearance = objectData(kRequestGroundClearance, 101, kDefGroundClearance);
  clearance.f64(5.0);

  for (const Message* m : {&own, &traffic, &identity, &gate, &remote}) EXPECT_EQ(store(state, *m).result, -1);
  // The message is 48 bytes long; declaring 44 leaves only half of the eight-byte value inside it.
  EXPECT_EQ(store(state, clearance, 44).result, -1);
  // 30 bytes still cover the request, object and definition ids, so this shows that a recognisable
  // but incomplete header stores no sample.
  EXPECT_EQ(store(state, objectData(kRequestTraffic, 101, kDefTraffic), 30).result, -1);  // header cut

  EXPECT_EQ(state.ownAircraft.latitude, 0.0);
  EXPECT_TRUE(state.traffic.empty());
  EXPECT_TRUE(state.groundClearance.empty());
  EXPECT_EQ(state.identity.atc_type[0], '\0');
  EXPECT_EQ(state.gate.gate_name, 0);
  EXPECT_EQ(state.gsxRemoteControl, 0.0f);
}

// Request ids count from 1 and slots from 0: request 1 fills slot 0 and request 1000 fills slot
// 999, the last one tested. The outcome also hands the object id back to the caller.
TEST(DispatchAssignedObject, FillsTheSlotOfItsRequestAndAsksForReleaseAndFreeze) {
  LibraryState state;
  const StoreOutcome first = store(state, assigned(1, 101));
  EXPECT_EQ(first.result, 0);
  EXPECT_EQ(first.assignedObject, 101u);
  EXPECT_EQ(state.registeredObjects[0], 101u);

  store(state, assigned(1000, 102));
  EXPECT_EQ(state.registeredObjects[999], 102u);
  store(state, assigned(1, 103));  // a second creation with the same request id overwrites
  EXPECT_EQ(state.registeredObjects[0], 103u);
}

TEST(DispatchAssignedObject, AnswersOutsideTheTableOrForTheUserAircraftAreIgnored) {
  struct Case {
    std::uint32_t request;
    std::uint32_t object;
  };
  // Request 0 would index one before the table and 1001 one past it; the two large values would
  // turn negative if read as signed. The last case has a usable request but object 0, which is the
  // empty-slot value.
  for (const Case c :
       {Case{0, 101}, Case{1001, 101}, Case{0xFFFFFFFFu, 101}, Case{0x80000000u, 101}, Case{5, 0}}) {
    LibraryState state;
    const StoreOutcome outcome = store(state, assigned(c.request, c.object));
    EXPECT_EQ(outcome.result, 0) << c.request;
    EXPECT_FALSE(outcome.assignedObject.has_value()) << c.request;
    EXPECT_TRUE(allSlotsEmpty(state)) << c.request;
  }
  LibraryState state;
  EXPECT_FALSE(store(state, assigned(1, 101), 16).assignedObject.has_value());  // object id cut off
  EXPECT_TRUE(allSlotsEmpty(state));
}

TEST(DispatchLiveryList, CompletionFollowsTheEntryNumberAndTheOutOfCount) {
  struct Case {
    std::uint32_t entryNumber;
    std::uint32_t outOf;
    bool complete;
  };
  // A list is complete once entryNumber + 1 reaches outOf: 2 of 3 gives 3 and finishes, 1 of 3
  // gives 2 and doesn't. For 0xFFFFFFFF of 0xFFFFFFFF an unsigned 32-bit sum would wrap to 0 and
  // leave the list unfinished, yet completion is expected.
  for (const Case c : {Case{2, 3, true}, Case{0, 3, false}, Case{1, 3, false}, Case{0, 0, true},
                       Case{0, 1, true}, Case{7, 3, true}, Case{0xFFFFFFFFu, 0xFFFFFFFFu, true},
                       Case{0xFFFFFFFEu, 0xFFFFFFFFu, true}, Case{0xFFFFFFFDu, 0xFFFFFFFFu, false}}) {
    LibraryState state;
    EXPECT_EQ(store(state, liveryList(c.entryNumber, c.outOf, {{"A", "B"}})).result, 0);
    EXPECT_EQ(state.enumerationComplete, c.complete) << c.entryNumber << " of " << c.outOf;
  }
}

TEST(DispatchLiveryList, EntriesKeepTheirCaseAndNamesAreLowerCasedAsciiOnly) {
  LibraryState state;
  // The first two liveries differ only in case, so they give two entries but one name. The two
  // bytes before COLE are a UTF-8 letter, which must pass unchanged while the ASCII letters are
  // lowered. That literal is split because C is a hex digit and would otherwise be taken into the
  // escape.
  store(state, liveryList(0, 2,
                          {{"Corvane Jet 320", "Cedar Valley AIR"},
                           {"Corvane Widebody 350", "cedar valley air"},
                           {"Halcyon 172",
                            "\xC3\x89"
                            "COLE Blue"}}));
  ASSERT_EQ(state.liveryEntries.size(), 3u);
  EXPECT_EQ(state.liveryEntries[0].title, "Corvane Jet 320");
  EXPECT_EQ(state.liveryEntries[0].livery, "Cedar Valley AIR");
  EXPECT_EQ(state.liveryEntries[1].livery, "cedar valley air");
  EXPECT_THAT(state.liveryNames, ElementsAre("cedar valley air",
                                             "\xC3\x89"
                                             "cole blue"));
  EXPECT_FALSE(state.enumerationComplete);

  // A later message adds to what the earlier one stored: the fourth entry repeats a title and is
  // still kept, and its livery is a new name.
  store(state, liveryList(1, 2, {{"Halcyon 172", "White"}}));
  EXPECT_EQ(state.liveryEntries.size(), 4u);
  EXPECT_EQ(state.liveryNames.size(), 3u);
  EXPECT_TRUE(state.enumerationComplete);
}

TEST(DispatchLiveryList, OnlyEntriesWhollyInsideTheMessageAreRead) {
  LibraryState state;
  // Claims five entries, carries two and half of a third.
  Message m = liveryList(0, 1, {{"One", "Red"}, {"Two", "Green"}}, 5);
  // Brings the message to 28 + 2 * 512 + 256 = 1308 bytes, while a third entry would need 1564.
  // Neither the claimed count nor the half entry may lead to a read beyond the end.
  m.text("Three", 256);
  store(state, m);
  ASSERT_EQ(state.liveryEntries.size(), 2u);
  EXPECT_EQ(state.liveryEntries[1].title, "Two");

  // Texts filling their whole field without a NUL end at the field.
  LibraryState unterminated;
  store(unterminated, liveryList(0, 1, {{std::string(256, 't'), std::string(256, 'L')}}));
  ASSERT_EQ(unterminated.liveryEntries.size(), 1u);
  // All 256 characters survive here, unlike the identity texts, which lose their last one to a
  // terminator.
  EXPECT_EQ(unterminated.liveryEntries[0].title, std::string(256, 't'));
  EXPECT_EQ(unterminated.liveryEntries[0].livery, std::string(256, 'L'));
  EXPECT_THAT(unterminated.liveryNames, ElementsAre(std::string(256, 'l')));

  // A header cut before the out-of count.
  LibraryState cut;
  // The out-of count starts at offset 24, just outside the declared size. Read anyway, 0 of 0
  // would count as complete, so the flag below would reveal it.
  store(cut, liveryList(0, 0, {{"A", "B"}}), 24);
  EXPECT_FALSE(cut.enumerationComplete);
  EXPECT_TRUE(cut.liveryEntries.empty());
}

TEST(DispatchOtherKinds, AreTakenWithResultZeroAndChangeNothing) {
  const std::uint32_t kinds[] = {SIMCONNECT_RECV_ID_EXCEPTION,     SIMCONNECT_RECV_ID_OPEN,
                                 SIMCONNECT_RECV_ID_QUIT,          SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE,
                                 SIMCONNECT_RECV_ID_FACILITY_DATA, 99u};
  for (const std::uint32_t kind : kinds) {
    LibraryState state;
    Message m(kind);
    // Shaped like an assigned object or a traffic sample, to show the kind alone decides.
    m.u32(kRequestTraffic).u32(101).u32(kDefTraffic).fill(64, 0x40);
    EXPECT_EQ(store(state, m).result, 0) << kind;
    EXPECT_TRUE(state.traffic.empty()) << kind;
    EXPECT_TRUE(allSlotsEmpty(state)) << kind;
  }
  LibraryState state;
  // One byte less than the header. It goes to storeMessage directly because a Message can't be
  // shorter than 12 bytes.
  const std::vector<std::byte> tooShort(11, std::byte{0});
  EXPECT_EQ(storeMessage(state, tooShort).result, 0);
  EXPECT_EQ(storeMessage(state, {}).result, 0);
}

}  // namespace
}  // namespace skyherd
