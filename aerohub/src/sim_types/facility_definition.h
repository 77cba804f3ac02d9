#pragma once

// The field paths of a facility definition, read off the record tables: a block opens, its fields
// follow in byte order, then its child blocks, then it closes. Child blocks come in table order
// (the JSON order) unless the table has a `stream`: the members of its child lists in the order the
// simulator streams them, which the collector's placement relies on.
//
//   std::vector<std::string> paths;
//   layout::appendBlock<Layout<GateData>>(paths, "TAXI_PARKING", FacilityDefinitionKind::FullAirport);

#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "sim_types/record_layout.h"

namespace aerohub {

enum class FacilityDefinitionKind { FullAirport, Traffic };

namespace layout {

template <class Entry>
concept BlockEntry = requires {
  typename Entry::Record;
};
template <class Entry>
concept PathEntry = requires(const Entry& e) {
  e.source;
};

template <class Table>
void appendBlock(std::vector<std::string>& out, std::string_view block, FacilityDefinitionKind kind);

template <class Entry>
void appendChild(std::vector<std::string>& out, const Entry& entry, FacilityDefinitionKind kind) {
  if constexpr (BlockEntry<Entry>) {
    if (kind == FacilityDefinitionKind::Traffic && !entry.inTraffic) return;
    appendBlock<Layout<typename Entry::Record>>(out, entry.block, kind);
  }
}

template <class Entry, class M>
void appendChildFor(std::vector<std::string>& out, const Entry& entry, M member,
                    FacilityDefinitionKind kind) {
  if constexpr (BlockEntry<Entry> && std::is_same_v<decltype(entry.member), M>) {
    if (entry.member == member) appendChild(out, entry, kind);
  }
}

template <class Table, class M>
void appendStreamedChild(std::vector<std::string>& out, M member, FacilityDefinitionKind kind) {
  std::apply([&](const auto&... e) { (appendChildFor(out, e, member, kind), ...); }, Table::kFields);
}

template <class Table, class M>
constexpr std::size_t timesStreamed(M member) {
  return std::apply(
      [&](auto... m) {
        std::size_t n = 0;
        ((n +=
          [&] {
            if constexpr (std::is_same_v<decltype(m), M>) return m == member ? 1 : 0;
            return 0;
          }()),
         ...);
        return n;
      },
      Table::kStream);
}

// Every child block named once in `stream`, nothing else in it, and every field with its path.
template <class Table>
constexpr bool wellFormed() {
  bool ok = true;
  std::size_t blocks = 0;
  std::apply(
      [&](const auto&... e) {
        (
            [&] {
              using Entry = std::remove_cvref_t<decltype(e)>;
              if constexpr (BlockEntry<Entry>) {
                ++blocks;
                ok = ok && !e.block.empty();
                if constexpr (requires { Table::kStream; }) ok = ok && timesStreamed<Table>(e.member) == 1;
              } else if constexpr (PathEntry<Entry>) {
                ok = ok && !e.source.empty();
              }
            }(),
            ...);
      },
      Table::kFields);
  if constexpr (requires { Table::kStream; })
    ok = ok && blocks == std::tuple_size_v<decltype(Table::kStream)>;
  return ok;
}

template <class Table>
void appendBlock(std::vector<std::string>& out, std::string_view block, FacilityDefinitionKind kind) {
  static_assert(wellFormed<Table>(), "a definition table without a path, a block name or its stream order");
  out.push_back("OPEN " + std::string(block));
  std::apply(
      [&](const auto&... e) {
        (
            [&] {
              if constexpr (PathEntry<std::remove_cvref_t<decltype(e)>>) out.emplace_back(e.source);
            }(),
            ...);
      },
      Table::kFields);
  if constexpr (requires { Table::kStream; }) {
    std::apply([&](auto... member) { (appendStreamedChild<Table>(out, member, kind), ...); }, Table::kStream);
  } else {
    std::apply([&](const auto&... e) { (appendChild(out, e, kind), ...); }, Table::kFields);
  }
  out.push_back("CLOSE " + std::string(block));
}

}  // namespace layout
}  // namespace aerohub
