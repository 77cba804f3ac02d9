/*
 * Turns one packed payload into the matching alternative of FacilityRecord. A numeric data type is
 * mapped to a kind name through kKinds, the name picks the alternative, and that kind's decoder
 * checks the length and reads the fields by its Layout table. Failures come back as texts and no
 * state is kept between calls. A new kind needs a variant alternative, a kKinds row and an
 * explicit instantiation at the end.
 */
#include "sim_types/facility_record.h"

#include <array>
#include <cstdio>
#include <utility>

namespace aerohub {
namespace {

// True when Layout<R> has a callable afterDecode hook. A hook with a misspelt name still compiles
// and is simply skipped by decodeAs.
template <class R>
constexpr bool kHasAfterDecode = requires(R& r) {
  Layout<R>::afterDecode(r);
};

// Ties the length check in decodeAs to what the table reads: FrequencyData sums 4 + 4 + 64 to its
// kSize of 72. Swapped fields of equal width still pass.
template <class R>
constexpr void checkWidth() {
  static_assert(byteWidth<R>() == R::kSize, "record table and record size disagree");
}

// Only the pointer's type matters, as it supplies the list of alternatives; a null pointer will do
// and no record is built.
template <class... R>
constexpr bool checkAll(std::variant<R...>* /*unused*/) {
  (checkWidth<R>(), ...);
  return true;
}
static_assert(checkAll(static_cast<FacilityRecord*>(nullptr)));

struct KindEntry {
  std::uint32_t type;
  std::string_view name;
};

// Looked up by value, so gaps such as 4 are fine and the order need not follow the variant. The
// array length must equal the number of rows: a larger one adds a row with type 0 and an empty
// name, which isFacilityKindName would accept.
constexpr std::array<KindEntry, 19> kKinds{{
    {0, FacilityData::kKindName},
    {1, RunwayData::kKindName},
    {2, StartData::kKindName},
    {3, FrequencyData::kKindName},
    {5, ApproachData::kKindName},
    {6, ApproachTransitionData::kKindName},
    {7, ApproachLegData::kKindName},
    {8, FinalApproachLegData::kKindName},
    {9, MissedApproachLegData::kKindName},
    {10, SidData::kKindName},
    {11, StarData::kKindName},
    {12, RunwayTransitionData::kKindName},
    {13, EnrouteTransitionData::kKindName},
    {14, PointData::kKindName},
    {15, GateData::kKindName},
    {16, PathData::kKindName},
    {17, NameData::kKindName},
    {23, PavementData::kKindName},
    {28, GateAirlineData::kKindName},
}};

// Steps through the variant by recursion, one instantiation per alternative; the step past the
// last reports the unknown name. The comparison is exact, unlike the containment test in decodeAs.
template <std::size_t I = 0>
Result<FacilityRecord, std::string> decodeByName(std::string_view kindName,
                                                 std::span<const std::byte> bytes) {
  if constexpr (I == std::variant_size_v<FacilityRecord>) {
    return "unknown facility kind \"" + std::string(kindName) + "\"";
  } else {
    using R = std::variant_alternative_t<I, FacilityRecord>;
    if (kindName != R::kKindName) return decodeByName<I + 1>(kindName, bytes);
    auto record = decodeAs<R>(kindName, bytes);
    if (!record) return record.error();
    return FacilityRecord(std::in_place_type<R>, std::move(record).value());
  }
}

}  // namespace

// The returned view refers to a kind's static name, so it outlives the call.
std::optional<std::string_view> facilityKindName(std::uint32_t facilityDataType) {
  for (const auto& k : kKinds) {
    if (k.type == facilityDataType) return k.name;
  }
  return std::nullopt;
}

bool isFacilityKindName(std::string_view kindName) {
  for (const auto& k : kKinds) {
    if (k.name == kindName) return true;
  }
  return false;
}

template <class R>
Result<R, std::string> decodeAs(std::string_view kindName, std::span<const std::byte> bytes) {
  // Containment lets both the short and the qualified name pass, but also other parts of it: the
  // decoder of FinalApproachLegData accepts "ApproachLegData".
  if (R::kQualifiedName.find(kindName) == std::string_view::npos) {
    std::printf("type_name: %.*s does not match self.type_name: %.*s\n", static_cast<int>(kindName.size()),
                kindName.data(), static_cast<int>(R::kQualifiedName.size()), R::kQualifiedName.data());
    // Pushes the line out at once even when standard output is a buffered pipe.
    std::fflush(stdout);
    return "record kind " + std::string(kindName) + " given to the decoder of " + std::string(R::kKindName);
  }
  // Must precede decodeFields, which leaves this check to its caller. Longer payloads pass and the
  // surplus is ignored: 45 bytes given for a GateData decode from the first 40.
  if (bytes.size() < R::kSize) {
    return std::string(R::kKindName) + " needs " + std::to_string(R::kSize) + " bytes, got " +
           std::to_string(bytes.size());
  }
  R record = decodeFields<R>(bytes);
  // Runs once the fields are read because a hook may combine them: FacilityData derives a missing
  // region from its ICAO code.
  if constexpr (kHasAfterDecode<R>) Layout<R>::afterDecode(record);
  return record;
}

Result<FacilityRecord, std::string> decodeFacilityRecord(std::string_view kindName,
                                                         std::span<const std::byte> bytes) {
  return decodeByName(kindName, bytes);
}

// Type 28 becomes "GateAirlineData" and needs 8 bytes; type 4 has no row and fails before the
// payload is looked at.
Result<FacilityRecord, std::string> decodeFacilityRecordOfType(std::uint32_t facilityDataType,
                                                               std::span<const std::byte> bytes) {
  const auto kind = facilityKindName(facilityDataType);
  if (!kind) return "no facility record has the data type " + std::to_string(facilityDataType);
  return decodeFacilityRecord(*kind, bytes);
}

// Each kind's decoder is part of the interface, so tests and the intake can name it.
template Result<FacilityData, std::string> decodeAs<FacilityData>(std::string_view,
                                                                  std::span<const std::byte>);
// The body of decodeAs is in this file, so other translation units can link against a kind's
// decoder only through its instantiation here.
template Result<RunwayData, std::string> decodeAs<RunwayData>(std::string_view, std::span<const std::byte>);
template Result<PavementData, std::string> decodeAs<PavementData>(std::string_view,
                                                                  std::span<const std::byte>);
template Result<StartData, std::string> decodeAs<StartData>(std::string_view, std::span<const std::byte>);
template Result<FrequencyData, std::string> decodeAs<FrequencyData>(std::string_view,
                                                                    std::span<const std::byte>);
template Result<GateData, std::string> decodeAs<GateData>(std::string_view, std::span<const std::byte>);
template Result<GateAirlineData, std::string> decodeAs<GateAirlineData>(std::string_view,
                                                                        std::span<const std::byte>);
template Result<PathData, std::string> decodeAs<PathData>(std::string_view, std::span<const std::byte>);
template Result<NameData, std::string> decodeAs<NameData>(std::string_view, std::span<const std::byte>);
template Result<PointData, std::string> decodeAs<PointData>(std::string_view, std::span<const std::byte>);
template Result<ApproachData, std::string> decodeAs<ApproachData>(std::string_view,
                                                                  std::span<const std::byte>);
template Result<ApproachTransitionData, std::string> decodeAs<ApproachTransitionData>(
    std::string_view, std::span<const std::byte>);
template Result<ApproachLegData, std::string> decodeAs<ApproachLegData>(std::string_view,
                                                                        std::span<const std::byte>);
template Result<FinalApproachLegData, std::string> decodeAs<FinalApproachLegData>(std::string_view,
                                                                                  std::span<const std::byte>);
template Result<MissedApproachLegData, std::string> decodeAs<MissedApproachLegData>(
    std::string_view, std::span<const std::byte>);
template Result<SidData, std::string> decodeAs<SidData>(std::string_view, std::span<const std::byte>);
template Result<StarData, std::string> decodeAs<StarData>(std::string_view, std::span<const std::byte>);
template Result<RunwayTransitionData, std::string> decodeAs<RunwayTransitionData>(std::string_view,
                                                                                  std::span<const std::byte>);
template Result<EnrouteTransitionData, std::string> decodeAs<EnrouteTransitionData>(
    std::string_view, std::span<const std::byte>);

}  // namespace aerohub
