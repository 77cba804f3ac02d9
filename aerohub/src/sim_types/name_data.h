/*
 * Describes a taxiway name record, a single 32-byte text. It carries no index of its own, so its
 * position among the names is what a path's name_index refers to.
 */
#pragma once

#include <string>
#include <string_view>

#include "sim_types/record_layout.h"

namespace aerohub {

// A taxiway name, indexed by the paths' name_index.
struct NameData {
  static constexpr std::string_view kKindName = "NameData";
  static constexpr std::string_view kQualifiedName = "aerohub::sim_types::name_data::NameData";
  static constexpr std::size_t kSize = 32;

  std::string name;

  bool operator==(const NameData&) const = default;
};

template <>
struct Layout<NameData> {
  static constexpr auto kFields = std::tuple{layout::text<32>("NAME", "name", &NameData::name)};
};

}  // namespace aerohub
