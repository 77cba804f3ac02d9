#pragma once

// One table per sampled record (the user's aircraft, an AI aircraft): each variable's name and unit
// as registered, the member its bytes fill and the JSON key of that member. Registration and
// decoding run in table order, the order of the bytes; the JSON form runs in the record's member
// order, which is where a key may stand apart from its variable.
//
//   struct Table {
//     using Record = AiCraftData;
//     static constexpr auto kFields = std::tuple{variables::var("PLANE LATITUDE", "degrees",
//                                                              "latitude", &Record::latitude), ...};
//   };
//   variables::registerAll<Table>(connection, definitionId);
//   auto r = variables::fromObject<Table>(object);   // the record's name checked, then its bytes
//   std::string text = variables::json<Table>(r.value());

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <numeric>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "simconnect/notification.h"
#include "simconnect/sim_connect.h"
#include "simconnect/sim_connect_error.h"
#include "utils/byte_reader.h"
#include "utils/json_writer.h"
#include "utils/result.h"

namespace aerohub::variables {

// Texts arrive in fields of this many bytes.
inline constexpr std::size_t kTextWidth = 256;

// A variable read into one member: float64, int32, a flag sent as int32, or a text.
template <class C, class M>
struct Var {
  std::string_view name;
  std::string_view unit;
  std::string_view key;
  M C::*member;

  static constexpr DataType kType = std::is_same_v<M, double>         ? DataType::Float64
                                    : std::is_same_v<M, std::int32_t> ? DataType::Int32
                                    : std::is_same_v<M, bool>         ? DataType::Bool
                                                                      : DataType::String;
  static constexpr std::size_t kWidth = std::is_same_v<M, double>        ? 8
                                        : std::is_same_v<M, std::string> ? kTextWidth
                                                                         : 4;

  [[nodiscard]] const void* firstMember(const C& o) const { return &(o.*member); }
  void decode(ByteReader& r, C& o) const {
    if constexpr (std::is_same_v<M, double>) {
      o.*member = r.f64();
    } else if constexpr (std::is_same_v<M, std::int32_t>) {
      o.*member = r.i32();
    } else if constexpr (std::is_same_v<M, bool>) {
      o.*member = r.i32() != 0;
    } else {
      static_assert(std::is_same_v<M, std::string>);
      o.*member = r.text(kTextWidth);
    }
  }
  void write(JsonWriter& w, const C& o) const {
    if constexpr (std::is_same_v<M, std::string>) {
      w.field(key, std::string_view(o.*member));
    } else {
      w.field(key, o.*member);
    }
  }
};

template <class C, class M>
constexpr Var<C, M> var(std::string_view name, std::string_view unit, std::string_view key, M C::*member) {
  return {name, unit, key, member};
}

template <class Table>
constexpr std::size_t sampleWidth() {
  return std::apply([](const auto&... v) { return (std::size_t{0} + ... + v.kWidth); }, Table::kFields);
}

// Adds the variables in order, stopping at the first failure.
template <class Table>
Result<void, SimConnectError> registerAll(SimConnect& connection, std::uint32_t definitionId) {
  Result<void, SimConnectError> status = outcome::success();
  std::apply(
      [&](const auto&... v) {
        ((status = connection.addDataVariable(definitionId, v.name, v.unit, v.kType), status.has_value()) &&
         ...);
      },
      Table::kFields);
  return status;
}

// The caller has checked that `bytes` holds sampleWidth<Table>().
template <class Table>
typename Table::Record decode(std::span<const std::byte> bytes) {
  typename Table::Record record{};
  ByteReader reader(bytes);
  std::apply([&](const auto&... v) { (v.decode(reader, record), ...); }, Table::kFields);
  return record;
}

template <class Table>
void writeJson(JsonWriter& w, const typename Table::Record& record) {
  using R = typename Table::Record;
  constexpr std::size_t kCount = std::tuple_size_v<decltype(Table::kFields)>;
  using Writer = void (*)(JsonWriter&, const R&);
  static constexpr auto kWriters = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Writer, kCount>{
        [](JsonWriter& out, const R& r) { std::get<I>(Table::kFields).write(out, r); }...};
  }
  (std::make_index_sequence<kCount>{});
  // Members sit in declaration order, so their addresses in any one record give the key order.
  static const auto kOrder = [] {
    const R probe{};
    const std::array<const void*, kCount> at =
        std::apply([&](const auto&... v) { return std::array<const void*, kCount>{v.firstMember(probe)...}; },
                   Table::kFields);
    std::array<std::size_t, kCount> order{};
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return std::less<const void*>{}(at[a], at[b]); });
    return order;
  }();
  w.beginObject();
  for (std::size_t i : kOrder) kWriters[i](w, record);
  w.endObject();
}

// The record a data message carries: its name checked, then its first bytes decoded.
template <class Table>
Result<typename Table::Record, SimConnectError> fromObject(const notification::Object& object) {
  using R = typename Table::Record;
  static_assert(sampleWidth<Table>() == R::kRawSize, "variable table and record size disagree");
  auto bytes = recordBytes(object, R::kQualifiedName, R::kRawSize);
  if (!bytes) return bytes.error();
  return decode<Table>(bytes.value().first(R::kRawSize));
}

template <class Table>
std::string json(const typename Table::Record& record) {
  JsonWriter w;
  writeJson<Table>(w, record);
  return w.take();
}

}  // namespace aerohub::variables
