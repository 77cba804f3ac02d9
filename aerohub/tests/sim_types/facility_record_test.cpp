/*
 * Checks how raw little records of facility bytes become typed structs. Byte strings are laid out
 * field by field in packed order, decoded by kind name or type number, and compared member by
 * member. The lower layers come first: fixed-width text, then the mapping from numbers to kinds,
 * then each record's layout, its minimum size and the refusal of a wrong kind. A decoder sees a
 * single record, so child lists and pavements stay at their defaults even when the record holds a
 * count for them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "sim_types/facility_record.h"
#include "support/byte_builder.h"
#include "utils/byte_reader.h"

namespace aerohub {
namespace {

using testing::ByteBuilder;

// One text field and what it should decode to. The field is a std::string because it may hold NUL
// bytes, which a plain C string could not carry past the first one.
struct TextCase {
  const char* label;
  std::string field;  // exactly the field's bytes
  std::string expected;
};

class TextFieldTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextFieldTest, DecodesToFirstNulOrEmptyWhenNotUtf8) {
  const TextCase& c = GetParam();
  // Catches a miscounted literal before the read, so that a bad fixture is not mistaken for a
  // decoding error.
  ASSERT_EQ(c.field.size(), 8U) << "fixture is one 8-byte field";
  std::vector<std::byte> bytes;
  for (char ch : c.field) bytes.push_back(static_cast<std::byte>(ch));
  ByteReader reader(bytes);
  EXPECT_EQ(reader.text(8), c.expected);
  // The reader moves on by the full width even when the text is shorter or comes out empty.
  // Without that, each later field in a record would be read from the wrong offset.
  EXPECT_EQ(reader.offset(), 8U);
}

// The field is cut at the first NUL before it is checked, so bad bytes after a NUL do no harm. One
// bad sequence before it empties the whole text: ABCDEFG followed by 0xC3 gives nothing, not
// ABCDEFG. C0 AF is a two-byte spelling of the slash, ED A0 80 encodes the surrogate U+D800 and F4
// 90 80 80 encodes U+110000, none of which UTF-8 permits. Explicit lengths keep embedded NULs, and
// the split literal stops the hex escape from swallowing ABC.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextFieldTest,
    ::testing::Values(TextCase{"padded", std::string("KJFK\0\0\0\0", 8), "KJFK"},
                      TextCase{"full width without NUL", "ABCDEFGH", "ABCDEFGH"},
                      TextCase{"stops at first NUL", std::string("AB\0CDEFG", 8), "AB"},
                      TextCase{"garbage after NUL ignored", std::string("AB\0\xFF\xFE\x80\x80\x80", 8), "AB"},
                      TextCase{"empty", std::string(8, '\0'), ""},
                      TextCase{"two-byte letters", std::string("Z\xC3\xBCrich\0", 8), "Z\xC3\xBCrich"},
                      TextCase{"multibyte ending the field", "ABCDEF\xC3\xA9", "ABCDEF\xC3\xA9"},
                      TextCase{"sequence cut by the width", "ABCDEFG\xC3", ""},
                      TextCase{"lone continuation byte", std::string("A\x80\0\0\0\0\0\0", 8), ""},
                      TextCase{"invalid lead byte",
                               std::string("\xFF"
                                           "ABC\0\0\0\0",
                                           8),
                               ""},
                      TextCase{"overlong slash", std::string("\xC0\xAF\0\0\0\0\0\0", 8), ""},
                      TextCase{"surrogate", std::string("\xED\xA0\x80\0\0\0\0\0", 8), ""},
                      TextCase{"beyond U+10FFFF", std::string("\xF4\x90\x80\x80\0\0\0\0", 8), ""},
                      TextCase{"four-byte emoji", std::string("\xF0\x9F\x9B\xAB\0\0\0\0", 8),
                               "\xF0\x9F\x9B\xAB"}),
    [](const auto& testParam) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name, so "stops at
      // first NUL" becomes stops_at_first_NUL. Names must also be unique, so two labels may not
      // differ in punctuation alone.
      std::string name = testParam.param.label;
      for (char& ch : name) {
        // The cast matters because isalnum is undefined for a negative char.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// Checks the number-to-name table, the set of known names and decoding by number against one
// another.
TEST(FacilityKindTest, TypeNumbersNameTheirKinds) {
  // The numbers are not contiguous, so the kind cannot be found by counting through a plain list.
  const std::pair<std::uint32_t, const char*> known[] = {{0, "FacilityData"},
                                                         {1, "RunwayData"},
                                                         {2, "StartData"},
                                                         {3, "FrequencyData"},
                                                         {5, "ApproachData"},
                                                         {6, "ApproachTransitionData"},
                                                         {7, "ApproachLegData"},
                                                         {8, "FinalApproachLegData"},
                                                         {9, "MissedApproachLegData"},
                                                         {10, "SidData"},
                                                         {11, "StarData"},
                                                         {12, "RunwayTransitionData"},
                                                         {13, "EnrouteTransitionData"},
                                                         {14, "PointData"},
                                                         {15, "GateData"},
                                                         {16, "PathData"},
                                                         {17, "NameData"},
                                                         {23, "PavementData"},
                                                         {28, "GateAirlineData"}};
  for (const auto& [type, name] : known) {
    // Has to stop the test on failure, since the next line dereferences the optional.
    ASSERT_TRUE(facilityKindName(type).has_value()) << type;
    EXPECT_EQ(*facilityKindName(type), name) << type;
    EXPECT_TRUE(isFacilityKindName(name));
  }
  // Covers gaps in the numbering, the neighbours of 23 and 28, and the largest 32-bit value.
  for (std::uint32_t type : {4U, 18U, 22U, 24U, 27U, 29U, 0xFFFFFFFFU})
    EXPECT_FALSE(facilityKindName(type)) << type;
  EXPECT_FALSE(isFacilityKindName("AirportData"));

  // Twelve bytes are exactly one pavement record. The same bytes are used with type 4 below, so
  // that refusal comes from the unknown number and not from the size.
  const std::vector<std::byte> pavement(12);
  auto byType = decodeFacilityRecordOfType(23, pavement);
  ASSERT_TRUE(byType);
  EXPECT_TRUE(std::holds_alternative<PavementData>(byType.value()));
  EXPECT_FALSE(decodeFacilityRecordOfType(4, pavement));
}

// Builds a 124-byte airport record in which only the two text fields vary, and decodes it. A
// failure is recorded with EXPECT because ASSERT cannot be used in a function that returns a
// value. The caller then gets a default record and carries on.
FacilityData decodeAirport(std::string_view icao, std::string_view region) {
  ByteBuilder b;
  b.f64(40.6398).f64(-73.7789).f64(3.9).i32(4).i32(12).i32(900).i32(1100);
  b.text("John F Kennedy Intl", 64).text(icao, 8).text(region, 8).f32(-13.0F);
  auto r = decodeAs<FacilityData>("FacilityData", b.span());
  EXPECT_TRUE(r) << (r ? "" : r.error());
  return r ? r.value() : FacilityData{};
}

// The fields are packed without padding: three doubles fill bytes 0 to 23, four integers 24 to 39,
// the name starts at 40, the code at 104, the region at 112 and the magvar at 120. The values
// differ from one another, so two swapped fields would show.
TEST(FacilityDecodeTest, AirportFieldsAtTheirOffsets) {
  const FacilityData a = decodeAirport("KJFK", "K6");
  EXPECT_EQ(a.latitude, 40.6398);
  EXPECT_EQ(a.longitude, -73.7789);
  EXPECT_EQ(a.altitude, 3.9);
  EXPECT_EQ(a.num_runways, 4);
  EXPECT_EQ(a.num_starts, 12);
  EXPECT_EQ(a.num_taxi_points, 900);
  EXPECT_EQ(a.num_taxi_paths, 1100);
  EXPECT_EQ(a.name, "John F Kennedy Intl");
  EXPECT_EQ(a.icao, "KJFK");
  EXPECT_EQ(a.region, "K6");
  EXPECT_EQ(a.magvar, -13.0F);
}

// A non-empty region is kept as it is. Otherwise a code of exactly four characters gives its first
// two, so KJFK yields KJ, and a code of any other length yields ZZ.
TEST(FacilityDecodeTest, RegionRule) {
  struct Case {
    std::string icao;
    std::string region;
    std::string expected;
  };
  // Length is counted in characters, not bytes. The code with the two-byte letter has five bytes
  // but four characters, so it gives that letter and B, three bytes in all. Counting bytes would
  // give ZZ, and cutting after two bytes would lose the B.
  const Case cases[] = {
      {"KJFK", "", "KJ"},
      {"KJFK", "K6", "K6"},
      {"EGL", "", "ZZ"},
      {"EGLLX", "", "ZZ"},
      {"", "", "ZZ"},
      {"\xC3\x84"
       "BCD",
       "",
       "\xC3\x84"
       "B"},                       // four characters, five bytes
      {"KJFK", "\xFF\xFE", "KJ"},  // a region that is not text counts as empty
  };
  for (const Case& c : cases) EXPECT_EQ(decodeAirport(c.icao, c.region).region, c.expected) << c.icao;
}

TEST(FacilityDecodeTest, RunwayFields) {
  ByteBuilder b;
  b.f64(1.5).f64(-2.5).f64(10.25).f32(43.5F).f32(3000.0F).f32(45.0F).f32(300.0F);
  b.i32(4).i32(4).i32(1).i32(22).i32(2).text("IJFK", 8);
  // Three doubles, four singles, five integers and an 8-byte text make 24 + 16 + 20 + 8 = 68. The
  // check proves that the fixture matches the record size before the decoder is judged.
  ASSERT_EQ(b.size(), 68U);
  auto r = decodeAs<RunwayData>("RunwayData", b.span());
  ASSERT_TRUE(r);
  const RunwayData& w = r.value();
  EXPECT_EQ(w.latitude, 1.5);
  EXPECT_EQ(w.longitude, -2.5);
  EXPECT_EQ(w.altitude, 10.25);
  EXPECT_EQ(w.heading, 43.5F);
  EXPECT_EQ(w.length, 3000.0F);
  EXPECT_EQ(w.width, 45.0F);
  EXPECT_EQ(w.pattern_altitude, 300.0F);
  EXPECT_EQ(w.surface, 4);
  EXPECT_EQ(w.primary_number, 4);
  EXPECT_EQ(w.primary_designator, 1);
  EXPECT_EQ(w.secondary_number, 22);
  EXPECT_EQ(w.secondary_designator, 2);
  EXPECT_EQ(w.primary_ils_icao, "IJFK");
  // The 68 bytes hold no pavement data. Pavements are a kind of their own, so decoding a runway
  // must leave these members at their defaults.
  EXPECT_EQ(w.primary_blastpad, PavementData{});
  EXPECT_EQ(w.secondary_overrun, PavementData{});
}

// Four flat records whose values are chosen to expose a wrong sign, width or order.
TEST(FacilityDecodeTest, GatePathPointAndFrequencyFields) {
  ByteBuilder gate;
  gate.u32(8).u32(12).u32(0).u32(17).i32(1).f32(270.0F).f32(24.5F).f32(-100.25F).f32(55.75F).i32(3);
  auto g = decodeAs<GateData>("GateData", gate.span());
  ASSERT_TRUE(g);
  EXPECT_EQ(g.value().gate_type, 8U);
  EXPECT_EQ(g.value().name, 12U);
  EXPECT_EQ(g.value().suffix, 0U);
  EXPECT_EQ(g.value().number, 17U);
  EXPECT_EQ(g.value().orientation, 1);
  EXPECT_EQ(g.value().heading, 270.0F);
  EXPECT_EQ(g.value().radius, 24.5F);
  EXPECT_EQ(g.value().bias_x, -100.25F);
  EXPECT_EQ(g.value().bias_z, 55.75F);
  EXPECT_EQ(g.value().number_airlines, 3);
  // The count of 3 is taken from the record, but the list stays empty, because airlines are
  // separate records and the decoder does not size the list from the count.
  EXPECT_TRUE(g.value().airlines.empty());

  ByteBuilder path;
  // The start index has all bits set and must stay 4294967295, while the runway number before it
  // is signed and must stay -1.
  path.u32(3).i32(-1).i32(2).u32(0xFFFFFFFFU).u32(7).u32(2).f32(22.5F);
  auto p = decodeAs<PathData>("PathData", path.span());
  ASSERT_TRUE(p);
  EXPECT_EQ(p.value(), (PathData{3, -1, 2, 0xFFFFFFFFU, 7, 2, 22.5F}));

  ByteBuilder point;
  // Negative zero equals zero and NaN equals nothing, so these two are checked with signbit and
  // isnan. Both have to pass through the decoder unchanged.
  point.u32(2).u32(1).f32(-0.0F).f32(std::nanf(""));
  auto pt = decodeAs<PointData>("PointData", point.span());
  ASSERT_TRUE(pt);
  EXPECT_EQ(pt.value().point_type, 2U);
  EXPECT_EQ(pt.value().orientation, 1U);
  EXPECT_TRUE(std::signbit(pt.value().bias_x));
  EXPECT_TRUE(std::isnan(pt.value().bias_z));

  ByteBuilder freq;
  freq.u32(1).i32(127250000).text("KENNEDY ATIS", 64);
  auto f = decodeAs<FrequencyData>("FrequencyData", freq.span());
  ASSERT_TRUE(f);
  EXPECT_EQ(f.value(), (FrequencyData{1, 127250000, "KENNEDY ATIS"}));
}

// Covers the records that make up procedures. Counts are read as plain numbers here, and no child
// legs or transitions follow them in the bytes.
TEST(FacilityDecodeTest, ProcedureRecordFields) {
  ByteBuilder leg;
  // The fix type is a character code stored in a full 32-bit integer, so it takes four bytes and
  // not one.
  leg.i32(18).text("CAMRN", 8).text("K6", 8).i32('W').i32(2).f32(609.6F).f32(0.0F).f32(210.0F);
  leg.f64(40.1).f64(-73.9).f32(42.0F).f32(1.5F).i32(1).i32(0).i32(1).i32(0);
  // The two doubles begin at byte 40, after two 8-byte texts and six 4-byte fields, and are
  // followed by two singles and four integer flags up to 80.
  ASSERT_EQ(leg.size(), 80U);
  // The leg is decoded as the final approach kind. All three leg kinds have the same 80-byte size,
  // so size alone cannot tell them apart and the name has to.
  auto l = decodeAs<FinalApproachLegData>("FinalApproachLegData", leg.span());
  ASSERT_TRUE(l);
  EXPECT_EQ(l.value().leg_type, 18);
  EXPECT_EQ(l.value().fix_icao, "CAMRN");
  EXPECT_EQ(l.value().fix_region, "K6");
  EXPECT_EQ(l.value().fix_type, 'W');
  EXPECT_EQ(l.value().approach_alt_desc, 2);
  EXPECT_EQ(l.value().altitude1, 609.6F);
  EXPECT_EQ(l.value().speed_limit, 210.0F);
  EXPECT_EQ(l.value().fix_latitude, 40.1);
  EXPECT_EQ(l.value().fix_longitude, -73.9);
  EXPECT_EQ(l.value().course, 42.0F);
  EXPECT_EQ(l.value().theta, 1.5F);
  EXPECT_EQ(l.value().is_iaf, 1);
  EXPECT_EQ(l.value().is_faf, 1);
  EXPECT_EQ(l.value().is_map, 0);

  ByteBuilder approach;
  approach.i32(4).u32('Y').i32(4).i32(2).i32(3).i32(5).i32(6);
  auto a = decodeAs<ApproachData>("ApproachData", approach.span());
  ASSERT_TRUE(a);
  EXPECT_EQ(a.value().approach_type, 4);
  EXPECT_EQ(a.value().approach_suffix, static_cast<std::uint32_t>('Y'));
  EXPECT_EQ(a.value().runway_number, 4);
  EXPECT_EQ(a.value().runway_designator, 2);
  EXPECT_EQ(a.value().number_transitions, 3);
  EXPECT_EQ(a.value().number_final_legs, 5);
  EXPECT_EQ(a.value().number_missed_legs, 6);

  ByteBuilder transition;
  // Transitions hold their leg count as unsigned, unlike the signed counts in approach and
  // procedure records.
  transition.text("CAMRN", 8).i32(4).u32(3);
  auto t = decodeAs<ApproachTransitionData>("ApproachTransitionData", transition.span());
  ASSERT_TRUE(t);
  EXPECT_EQ(t.value().name, "CAMRN");
  EXPECT_EQ(t.value().approach_type, 4);
  EXPECT_EQ(t.value().n_approach_legs, 3U);

  ByteBuilder sid;
  // The three counts differ, which fixes their order in the record: enroute transitions, runway
  // transitions, then legs.
  sid.text("DEEZZ5", 8).i32(7).i32(2).i32(4);
  auto s = decodeAs<SidData>("SidData", sid.span());
  ASSERT_TRUE(s);
  EXPECT_EQ(s.value().name, "DEEZZ5");
  EXPECT_EQ(s.value().number_enroute_transitions, 7);
  EXPECT_EQ(s.value().number_runway_transitions, 2);
  EXPECT_EQ(s.value().number_approach_legs, 4);

  ByteBuilder runwayTransition;
  runwayTransition.i32(31).i32(1).u32(5);
  auto rt = decodeAs<RunwayTransitionData>("RunwayTransitionData", runwayTransition.span());
  ASSERT_TRUE(rt);
  EXPECT_EQ(rt.value().runway_number, 31);
  EXPECT_EQ(rt.value().runway_designator, 1);
  EXPECT_EQ(rt.value().n_approach_legs, 5U);

  ByteBuilder enroute;
  enroute.text("SHIPP", 8).u32(9);
  auto e = decodeAs<EnrouteTransitionData>("EnrouteTransitionData", enroute.span());
  ASSERT_TRUE(e);
  EXPECT_EQ(e.value().name, "SHIPP");
  EXPECT_EQ(e.value().n_approach_legs, 9U);
}

// Fixes the minimum size of each kind. Longer payloads are accepted and the surplus ignored, while
// a single missing byte is an error.
TEST(FacilityDecodeTest, EveryKindRejectsAShortPayloadAndAcceptsExtraBytes) {
  const std::pair<const char*, std::size_t> sizes[] = {{"FacilityData", 124},
                                                       {"RunwayData", 68},
                                                       {"PavementData", 12},
                                                       {"StartData", 32},
                                                       {"FrequencyData", 72},
                                                       {"GateData", 40},
                                                       {"GateAirlineData", 8},
                                                       {"PathData", 28},
                                                       {"NameData", 32},
                                                       {"PointData", 16},
                                                       {"ApproachData", 28},
                                                       {"ApproachTransitionData", 16},
                                                       {"ApproachLegData", 80},
                                                       {"FinalApproachLegData", 80},
                                                       {"MissedApproachLegData", 80},
                                                       {"SidData", 20},
                                                       {"StarData", 20},
                                                       {"RunwayTransitionData", 12},
                                                       {"EnrouteTransitionData", 12}};
  for (const auto& [kind, size] : sizes) {
    // The filler 0x41 is the letter A, so text fields decode as valid text that fills the field
    // without a NUL. One spare byte is allocated so that the exact, longer and shorter spans can
    // share this buffer.
    const std::vector<std::byte> bytes(size + 1, std::byte{0x41});
    const std::span<const std::byte> all(bytes);
    auto exact = decodeFacilityRecord(kind, all.first(size));
    ASSERT_TRUE(exact) << kind;
    // Asks the decoded alternative for its own name, which proves that the kind string selected
    // the matching struct and not another of equal size, such as one of the other leg records.
    EXPECT_EQ(std::visit([](const auto& r) { return std::string(std::decay_t<decltype(r)>::kKindName); },
                         exact.value()),
              kind);
    EXPECT_TRUE(decodeFacilityRecord(kind, all)) << kind;
    auto shorter = decodeFacilityRecord(kind, all.first(size - 1));
    ASSERT_FALSE(shorter) << kind;
    // The error has to state the required size, for example 124 for an airport given 123 bytes.
    EXPECT_NE(shorter.error().find(std::to_string(size)), std::string::npos) << shorter.error();
  }
  // An unknown name is refused as an error, whatever the payload.
  EXPECT_FALSE(decodeFacilityRecord("Unheard", {}));
}

TEST(FacilityDecodeTest, DecoderRefusesAnotherKindWithTheStandardOutputLine) {
  // Exactly the size of a runway record, so the first call can fail only because of the kind name.
  const std::vector<std::byte> bytes(68);
  ::testing::internal::CaptureStdout();
  auto r = decodeAs<RunwayData>("GateData", bytes);
  // The capture is ended before the checks, because GoogleTest allows one stdout capture at a time
  // and the second half starts another.
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(r);
  EXPECT_EQ(
      out,
      "type_name: GateData does not match self.type_name: aerohub::sim_types::runway_data::RunwayData\n");

  // A decoder answers to any part of its qualified name.
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(decodeAs<RunwayData>("runway_data::RunwayData", bytes));
  // A name that matches must print nothing, so the line stands for a mismatch alone.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

}  // namespace
}  // namespace aerohub
