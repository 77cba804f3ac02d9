#pragma once

// One table per facility record drives its definition paths (facility_definition.h), its byte
// decoding, its JSON writing and its JSON reading, so they can never disagree on order or width. A
// record type R gets `template <> struct Layout<R> { static constexpr auto kFields = std::tuple{...}; };`.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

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

template <class M>
Result<M, std::string> readScalar(const Json& v, const std::string& where) {
  if constexpr (std::is_same_v<M, double>) {
    return readDouble(v, where);
  } else if constexpr (std::is_same_v<M, float>) {
    return readFloat(v, where);
  } else if constexpr (std::is_same_v<M, std::int32_t>) {
    return readInt32(v, where);
  } else {
    static_assert(std::is_same_v<M, std::uint32_t>);
    return readUint32(v, where);
  }
}

template <class M>
Result<M, std::string> readKey(const Json& object, std::string_view key, const std::string& where) {
  const Json* v = findKey(object, key);
  if (v == nullptr) return missing(where, key);
  return readScalar<M>(*v, where + "." + std::string(key));
}

template <class M>
M decodeScalar(ByteReader& r) {
  if constexpr (std::is_same_v<M, double>) {
    return r.f64();
  } else if constexpr (std::is_same_v<M, float>) {
    return r.f32();
  } else if constexpr (std::is_same_v<M, std::int32_t>) {
    return r.i32();
  } else {
    static_assert(std::is_same_v<M, std::uint32_t>);
    return r.u32();
  }
}

// A number field: float64, float32, int32 or uint32.
template <class C, class M>
struct Num {
  static constexpr std::size_t kWidth = sizeof(M);
  std::string_view key;
  M C::*member;
  std::string_view path;

  template <class Obj>
  void decode(ByteReader& r, Obj& o) const {
    o.*member = decodeScalar<M>(r);
  }
  template <class Obj>
  void write(JsonWriter& w, const Obj& o) const {
    w.field(key, o.*member);
  }
  template <class Obj>
  ReadResult read(const Json& object, Obj& o, const std::string& where) const {
    auto r = readKey<M>(object, key, where);
    if (!r) return r.error();
    o.*member = r.value();
    return outcome::success();
  }
};

// A text in a NUL-terminated field of N bytes.
template <class C, std::size_t N>
struct Text {
  static constexpr std::size_t kWidth = N;
  std::string_view key;
  std::string C::*member;
  std::string_view path;

  template <class Obj>
  void decode(ByteReader& r, Obj& o) const {
    o.*member = r.text(N);
  }
  template <class Obj>
  void write(JsonWriter& w, const Obj& o) const {
    w.field(key, std::string_view(o.*member));
  }
  template <class Obj>
  ReadResult read(const Json& object, Obj& o, const std::string& where) const {
    const Json* v = findKey(object, key);
    if (v == nullptr) return missing(where, key);
    auto r = readText(*v, where + "." + std::string(key));
    if (!r) return r.error();
    o.*member = std::move(r).value().text;
    return outcome::success();
  }
};

// An optional text of N bytes: decoded as present, written as null when absent, and read back
// as absent when the key is missing or null.
template <class C, std::size_t N>
struct OptionalText {
  static constexpr std::size_t kWidth = N;
  std::string_view key;
  std::optional<std::string> C::*member;
  std::string_view path;

  template <class Obj>
  void decode(ByteReader& r, Obj& o) const {
    o.*member = r.text(N);
  }
  template <class Obj>
  void write(JsonWriter& w, const Obj& o) const {
    w.key(key);
    if (o.*member) {
      w.value(std::string_view(*(o.*member)));
    } else {
      w.null();
    }
  }
  template <class Obj>
  ReadResult read(const Json& object, Obj& o, const std::string& where) const {
    const Json* v = findKey(object, key);
    if (v == nullptr || v->is_null()) {
      o.*member = std::nullopt;
      return outcome::success();
    }
    auto r = readText(*v, where + "." + std::string(key));
    if (!r) return r.error();
    o.*member = std::move(r).value().text;
    return outcome::success();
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
  void decode(ByteReader& /*r*/, Obj& /*o*/) const {}
  template <class Obj>
  void write(JsonWriter& w, const Obj& o) const {
    const P& p = o.*member;
    w.field(lengthKey, p.length).field(widthKey, p.width).field(enableKey, p.enable);
  }
  template <class Obj>
  ReadResult read(const Json& object, Obj& o, const std::string& where) const {
    auto length = readKey<float>(object, lengthKey, where);
    if (!length) return length.error();
    auto w = readKey<float>(object, widthKey, where);
    if (!w) return w.error();
    auto enable = readKey<std::int32_t>(object, enableKey, where);
    if (!enable) return enable.error();
    o.*member = P{length.value(), w.value(), enable.value()};
    return outcome::success();
  }
};

// A facility record's field names its definition path first; tables of records that are never
// requested (a reduced copy) leave it out.
template <class C, class M>
constexpr Num<C, M> num(std::string_view path, std::string_view key, M C::*member) {
  return {key, member, path};
}
template <class C, class M>
constexpr Num<C, M> num(std::string_view key, M C::*member) {
  return {key, member, {}};
}
template <std::size_t N, class C>
constexpr Text<C, N> text(std::string_view path, std::string_view key, std::string C::*member) {
  return {key, member, path};
}
template <std::size_t N, class C>
constexpr Text<C, N> text(std::string_view key, std::string C::*member) {
  return {key, member, {}};
}
template <std::size_t N, class C>
constexpr OptionalText<C, N> optionalText(std::string_view path, std::string_view key,
                                          std::optional<std::string> C::*member) {
  return {key, member, path};
}
template <std::size_t N, class C>
constexpr OptionalText<C, N> optionalText(std::string_view key, std::optional<std::string> C::*member) {
  return {key, member, {}};
}
template <class C, class E>
constexpr Children<C, E> children(std::string_view block, std::string_view key, std::vector<E> C::*member) {
  return {key, member, block};
}
template <class C, class E>
constexpr Children<C, E> children(std::string_view key, std::vector<E> C::*member) {
  return {key, member, {}};
}
template <class C, class P>
constexpr Triple<C, P> triple(std::string_view block, std::string_view lengthKey, std::string_view widthKey,
                              std::string_view enableKey, P C::*member) {
  return {block, lengthKey, widthKey, enableKey, member};
}
// A block the traffic definition leaves out.
template <class Entry>
constexpr Entry fullAirportOnly(Entry entry) {
  entry.inTraffic = false;
  return entry;
}

}  // namespace layout

// Bytes a record occupies in a facility message, from its table.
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
  w.beginObject();
  std::apply([&](const auto&... f) { (f.write(w, record), ...); }, Layout<R>::kFields);
  w.endObject();
}

template <class R>
Result<R, std::string> readRecord(const Json& value, const std::string& where) {
  if (!value.is_object()) return where + ": expected an object";
  R record{};
  ReadResult status = outcome::success();
  std::apply([&](const auto&... f) { ((status = f.read(value, record, where), status.has_value()) && ...); },
             Layout<R>::kFields);
  if (!status) return status.error();
  return record;
}

}  // namespace aerohub
