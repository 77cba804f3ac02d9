#pragma once

#include <span>
#include <string_view>

namespace aerohub::web {

// One file of the live view, built into the program from aerohub/web/.
struct Asset {
  std::string_view name;  // "index.html", "view.js", ...
  std::string_view body;
};

// Every file of the live view (the source is generated at build time).
std::span<const Asset> liveViewAssets();

}  // namespace aerohub::web
