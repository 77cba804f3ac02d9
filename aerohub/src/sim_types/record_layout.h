#pragma once

// One table per record drives everything that depends on its members: for a facility record its
// definition paths (facility_definition.h), its byte decoding, its JSON writing and reading; for a
// sampled record (the user's aircraft, an AI aircraft) its variable registration, its decoding and
// its JSON. Each entry names where its value comes from (a definition path or a variable and its
// unit), its JSON key and its member; the member's type picks the one scalar codec (width, bytes,
// JSON). A record type R gets
//
//   template <> struct Layout<R> { static constexpr auto kFields = std::tuple{
//       layout::num("LATITUDE", "latitude", &R::latitude), ...};          // a facility field
//   template <> struct Layout<S> { static constexpr auto kFields = std::tuple{
//       layout::var("PLANE LATITUDE", "degrees", "latitude", &S::latitude), ...};  // a variable
//
// Bytes and registration run in table order; the JSON form runs in the record's member order, which
// is where a key may stand apart from its place in the bytes.
//
// Entries may leave the traffic subset (`fullAirportOnly`): the traffic definition leaves out such a
// block, and the traffic collection (airport_collector_ai.h) leaves out such an entry of the
// airport record and of the collection; records inside the lists keep their full form.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "simconnect/notification.h"
#include "simconnect/sim_connect.h"
#include "simconnect/sim_connect_error.h"
#include "utils/byte_reader.h"
#include "utils/json_writer.h"
#include "utils/result.h"

namespace aerohub {

using Json = nlohmann::json;

template <class R>
struct Layout;

// Reading failures name the place in the document ("runways[2].surface: ...").
using ReadResult = Result<void, std::string>;

template <class R>
void writeRecord(JsonWriter& w, const R& record);
template <class R>
Result<R, std::string> readRecord(const Json& value, const std::string& where);

namespace layout {

const Json* findKey(const Json& object, std::string_view key);
std::string missing(const std::string& where, std::string_view key);

Result<double, std::string> readDouble(const Json& v, const std::string& where);
Result<float, std::string> readFloat(const Json& v, const std::string& where);
Result<std::int32_t, std::string> readInt32(const Json& v, const std::string& where);
Result<std::uint32_t, std::string> readUint32(const Json& v, const std::string& where);
// A text value; its own type because a result cannot carry a text both as value and as error.
struct OwnedText {
  std::string text;
};
Result<OwnedText, std::string> readText(const Json& v, const std::string& where);

template <class T>
ReadResult assign(Result<T, std::string> r, T& out) {
  if (!r) return r.error();
  out = r.value();
  return outcome::success();
}

// The one scalar codec: a member of type M (a text: in a NUL-terminated field of N bytes) in the
// bytes, in JSON, and as a variable's data type.
template <class M, std::size_t N = 0>
struct Scalar;

template <>
struct Scalar<double> {
  static constexpr std::size_t kWidth = 8;
  static constexpr DataType kDataType = DataType::Float64;
  static double decode(ByteReader& r) { return r.f64(); }
  static void write(JsonWriter& w, std::string_view key, double v) { w.field(key, v); }
  static ReadResult read(const Json& v, const std::string& where, double& out) {
    return assign(readDouble(v, where), out);
  }
};

template <>
struct Scalar<float> {
  static constexpr std::size_t kWidth = 4;
  static float decode(ByteReader& r) { return r.f32(); }
  static void write(JsonWriter& w, std::string_view key, float v) { w.field(key, v); }
  static ReadResult read(const Json& v, const std::string& where, float& out) {
    return assign(readFloat(v, where), out);
  }
};

template <>
struct Scalar<std::int32_t> {
  static constexpr std::size_t kWidth = 4;
  static constexpr DataType kDataType = DataType::Int32;
  static std::int32_t decode(ByteReader& r) { return r.i32(); }
  static void write(JsonWriter& w, std::string_view key, std::int32_t v) { w.field(key, v); }
  static ReadResult read(const Json& v, const std::string& where, std::int32_t& out) {
    return assign(readInt32(v, where), out);
  }
};

template <>
struct Scalar<std::uint32_t> {
  static constexpr std::size_t kWidth = 4;
  static std::uint32_t decode(ByteReader& r) { return r.u32(); }
  static void write(JsonWriter& w, std::string_view key, std::uint32_t v) { w.field(key, v); }
  static ReadResult read(const Json& v, const std::string& where, std::uint32_t& out) {
    return assign(readUint32(v, where), out);
  }
};

// A flag sent as a 32-bit integer, true when nonzero.
template <>
struct Scalar<bool> {
  static constexpr std::size_t kWidth = 4;
  static constexpr DataType kDataType = DataType::Bool;
  static bool decode(ByteReader& r) { return r.i32() != 0; }
  static void write(JsonWriter& w, std::string_view key, bool v) { w.field(key, v); }
};

template <std::size_t N>
struct Scalar<std::string, N> {
  static_assert(N > 0, "a text field has a width");
  static constexpr std::size_t kWidth = N;
  static constexpr DataType kDataType = DataType::String;
  static std::string decode(ByteReader& r) { return r.text(N); }
  static void write(JsonWriter& w, std::string_view key, const std::string& v) {
    w.field(key, std::string_view(v));
  }
  static ReadResult read(const Json& v, const std::string& where, std::string& out) {
    auto r = readText(v, where);
    if (!r) return r.error();
    out = std::move(r).value().text;
    return outcome::success();
  }
};

// An optional text: decoded as present, written as null when absent, and read back as absent when
// the key is missing or null.
template <std::size_t N>
struct Scalar<std::optional<std::string>, N> {
  static constexpr std::size_t kWidth = N;
  static constexpr bool kOptional = true;
  static std::optional<std::string> decode(ByteReader& r) { return r.text(N); }
  static void write(JsonWriter& w, std::string_view key, const std::optional<std::string>& v) {
    w.key(key);
    if (v) {
      w.value(std::string_view(*v));
    } else {
      w.null();
    }
  }
  static ReadResult read(const Json& v, const std::string& where, std::optional<std::string>& out) {
    if (v.is_null()) {
      out = std::nullopt;
      return outcome::success();
    }
    auto r = readText(v, where);
    if (!r) return r.error();
    out = std::move(r).value().text;
    return outcome::success();
  }
};

template <class Codec>
constexpr bool kOptionalCodec = requires {
  Codec::kOptional;
};

// One member of scalar type: from a facility definition path (`source`) or a variable (`source` and
// `unit`), written and read under `key`.
template <class C, class M, std::size_t N = 0>
struct Field {
  using Codec = Scalar<M, N>;
  static constexpr std::size_t kWidth = Codec::kWidth;
  std::string_view source;
  std::string_view unit;
  std::string_view key;
  M C::*member;
  bool inTraffic = true;

  static constexpr DataType dataType() { return Codec::kDataType; }
  template <class Obj>
  [[nodiscard]] const void* firstMember(const Obj& o) const {
    return &(o.*member);
  }
  template <class Obj>
  void decode(ByteReader& r, Obj& o) const {
    o.*member = Codec::decode(r);
  }
  template <class Obj>
  void write(JsonWriter& w, const Obj& o) const {
    Codec::write(w, key, o.*member);
  }
  template <class Obj>
  ReadResult read(const Json& object, Obj& o, const std::string& where) const {
    const Json* v = findKey(object, key);
    if (v == nullptr) {
      if constexpr (kOptionalCodec<Codec>) {
        o.*member = M{};
        return outcome::success();
      } else {
        return missing(where, key);
      }
    }
    return Codec::read(*v, where + "." + std::string(key), o.*member);
  }
  template <class Obj>
  void clear(Obj& o) const {
    o.*member = M{};
  }
};

// A list of child records: not part of the bytes (children arrive as records of their own, one
// per opening of `block` in the definition).
template <class C, class E>
struct Children {
  static constexpr std::size_t kWidth = 0;
  using Record = E;
  std::string_view key;
  std::vector<E> C::*member;
  std::string_view block;
  bool inTraffic = true;

  template <class Obj>
  [[nodiscard]] const void* firstMember(const Obj& o) const {
    return &(o.*member);
  }
  template <class Obj>
  void decode(ByteReader& /*r*/, Obj& /*o*/) const {}
  template <class Obj>
  void write(JsonWriter& w, const Obj& o) const {
    w.key(key).beginArray();
    for (const E& e : o.*member) writeRecord(w, e);
    w.endArray();
  }
  template <class Obj>
  ReadResult read(const Json& object, Obj& o, const std::string& where) const {
    const Json* v = findKey(object, key);
    if (v == nullptr) return missing(where, key);
    const std::string here = where + "." + std::string(key);
    if (!v->is_array()) return here + ": expected an array";
    std::vector<E> out;
    out.reserve(v->size());
    std::size_t i = 0;
    for (const Json& item : *v) {
      auto r = readRecord<E>(item, here + "[" + std::to_string(i++) + "]");
      if (!r) return r.error();
      out.push_back(std::move(r).value());
    }
    o.*member = std::move(out);
    return outcome::success();
  }
  template <class Obj>
  void clear(Obj& o) const {
    (o.*member).clear();
  }
};

// A length, width and enable triple stored in its own slot (the runway's pavement), written
// as three flat keys; it arrives as a record of its own, from `block`.
template <class C, class P>
struct Triple {
  static constexpr std::size_t kWidth = 0;
  using Record = P;
  std::string_view block;
  std::string_view lengthKey;
  std::string_view widthKey;
  std::string_view enableKey;
  P C::*member;
  bool inTraffic = true;

  template <class Obj>
  [[nodiscard]] const void* firstMember(const Obj& o) const {
    return &(o.*member);
  }
  template <class Obj>
  void decode(ByteReader& /*r*/, Obj& /*o*/) const {}
  template <class Obj>
  void write(JsonWriter& w, const Obj& o) const {
    const P& p = o.*member;
    w.field(lengthKey, p.length).field(widthKey, p.width).field(enableKey, p.enable);
  }
  template <class Obj>
  ReadResult read(const Json& object, Obj& o, const std::string& where) const {
    const Field<P, float> length{{}, {}, lengthKey, &P::length};
    const Field<P, float> width{{}, {}, widthKey, &P::width};
    const Field<P, std::int32_t> enable{{}, {}, enableKey, &P::enable};
    P p{};
    ReadResult status = length.read(object, p, where);
    if (status) status = width.read(object, p, where);
    if (status) status = enable.read(object, p, where);
    if (!status) return status.error();
    o.*member = p;
    return outcome::success();
  }
  template <class Obj>
  void clear(Obj& o) const {
    o.*member = P{};
  }
};

// A facility record's field: its definition path, its key, its member.
template <class C, class M>
constexpr Field<C, M> num(std::string_view path, std::string_view key, M C::*member) {
  return {path, {}, key, member};
}
template <std::size_t N, class C>
constexpr Field<C, std::string, N> text(std::string_view path, std::string_view key, std::string C::*member) {
  return {path, {}, key, member};
}
template <std::size_t N, class C>
constexpr Field<C, std::optional<std::string>, N> optionalText(std::string_view path, std::string_view key,
                                                               std::optional<std::string> C::*member) {
  return {path, {}, key, member};
}
template <class C, class E>
constexpr Children<C, E> children(std::string_view block, std::string_view key, std::vector<E> C::*member) {
  return {key, member, block};
}
template <class C, class P>
constexpr Triple<C, P> triple(std::string_view block, std::string_view lengthKey, std::string_view widthKey,
                              std::string_view enableKey, P C::*member) {
  return {block, lengthKey, widthKey, enableKey, member};
}

// Texts of sampled records arrive in fields of this many bytes.
inline constexpr std::size_t kVariableTextWidth = 256;

// A sampled record's variable, as registered (name and unit), read into one member: float64, int32,
// a flag sent as int32, or a text.
template <class C, class M>
constexpr auto var(std::string_view name, std::string_view unit, std::string_view key, M C::*member) {
  if constexpr (std::is_same_v<M, std::string>) {
    return Field<C, M, kVariableTextWidth>{name, unit, key, member};
  } else {
    return Field<C, M>{name, unit, key, member};
  }
}

// An entry outside the traffic subset.
template <class Entry>
constexpr Entry fullAirportOnly(Entry entry) {
  entry.inTraffic = false;
  return entry;
}

// The entries of a table in the traffic subset, in table order.
template <const auto& Fields>
constexpr auto trafficSubset() {
  return []<std::size_t... I>(std::index_sequence<I...>) {
    return std::tuple_cat([] {
      if constexpr (std::get<I>(Fields).inTraffic) {
        return std::tuple{std::get<I>(Fields)};
      } else {
        return std::tuple<>{};
      }
    }()...);
  }
  (std::make_index_sequence<std::tuple_size_v<std::remove_cvref_t<decltype(Fields)>>>{});
}

// Clears the members of the entries outside the traffic subset.
template <const auto& Fields, class R>
void clearOutsideTraffic(R& record) {
  std::apply([&](const auto&... f) { ((f.inTraffic ? void() : f.clear(record)), ...); }, Fields);
}

// The JSON writers of a table's entries in the record's member order: members sit in declaration
// order, so their addresses in any one record give the key order.
template <class R, const auto& Fields>
const auto& writersInMemberOrder() {
  constexpr std::size_t kCount = std::tuple_size_v<std::remove_cvref_t<decltype(Fields)>>;
  using Writer = void (*)(JsonWriter&, const R&);
  static const auto kWriters = [] {
    const std::array<Writer, kCount> byEntry = []<std::size_t... I>(std::index_sequence<I...>) {
      return std::array<Writer, kCount>{
          [](JsonWriter& out, const R& r) { std::get<I>(Fields).write(out, r); }...};
    }
    (std::make_index_sequence<kCount>{});
    const R probe{};
    const std::array<const void*, kCount> at = std::apply(
        [&](const auto&... f) { return std::array<const void*, kCount>{f.firstMember(probe)...}; }, Fields);
    std::array<std::size_t, kCount> order{};
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return std::less<const void*>{}(at[a], at[b]); });
    std::array<Writer, kCount> sorted{};
    for (std::size_t i = 0; i < kCount; ++i) sorted[i] = byEntry[order[i]];
    return sorted;
  }();
  return kWriters;
}

// Writes the entries of `Fields` of one record as a JSON object.
template <class R, const auto& Fields>
void writeObject(JsonWriter& w, const R& record) {
  w.beginObject();
  for (const auto& write : writersInMemberOrder<R, Fields>()) write(w, record);
  w.endObject();
}

// Reads the entries of `Fields` of one record, stopping at the first failure.
template <class R, const auto& Fields>
Result<R, std::string> readObject(const Json& value, const std::string& where) {
  if (!value.is_object()) return where + ": expected an object";
  R record{};
  ReadResult status = outcome::success();
  std::apply([&](const auto&... f) { ((status = f.read(value, record, where), status.has_value()) && ...); },
             Fields);
  if (!status) return status.error();
  return record;
}

}  // namespace layout

// Bytes a record occupies in its message, from its table.
template <class R>
constexpr std::size_t byteWidth() {
  return std::apply([](const auto&... f) { return (std::size_t{0} + ... + f.kWidth); }, Layout<R>::kFields);
}

// Decodes the packed fields of R; the caller has checked that `bytes` holds byteWidth<R>().
template <class R>
R decodeFields(std::span<const std::byte> bytes) {
  R record{};
  ByteReader reader(bytes);
  std::apply([&](const auto&... f) { (f.decode(reader, record), ...); }, Layout<R>::kFields);
  return record;
}

template <class R>
void writeRecord(JsonWriter& w, const R& record) {
  layout::writeObject<R, Layout<R>::kFields>(w, record);
}

template <class R>
std::string recordJson(const R& record) {
  JsonWriter w;
  writeRecord(w, record);
  return w.take();
}

template <class R>
Result<R, std::string> readRecord(const Json& value, const std::string& where) {
  return layout::readObject<R, Layout<R>::kFields>(value, where);
}

// A sampled record's variables added to `definitionId` in order, stopping at the first failure.
template <class R>
Result<void, SimConnectError> registerVariables(SimConnect& connection, std::uint32_t definitionId) {
  Result<void, SimConnectError> status = outcome::success();
  std::apply(
      [&](const auto&... v) {
        ((status = connection.addDataVariable(definitionId, v.source, v.unit, v.dataType()),
          status.has_value()) &&
         ...);
      },
      Layout<R>::kFields);
  return status;
}

// The sampled record a data message carries: its name checked, then its first bytes decoded.
template <class R>
Result<R, SimConnectError> recordFromObject(const notification::Object& object) {
  static_assert(byteWidth<R>() == R::kRawSize, "variable table and record size disagree");
  auto bytes = recordBytes(object, R::kQualifiedName, R::kRawSize);
  if (!bytes) return bytes.error();
  return decodeFields<R>(bytes.value().first(R::kRawSize));
}

}  // namespace aerohub
