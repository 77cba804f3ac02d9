/*
 * Helpers for comparing what the bridge delivers with expected data. They read whole files,
 * replace guids by stable numbers before JSON is parsed, and poll a connected client until
 * facility data is ready.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "support/bridge_process.h"
#include "support/ws_test_client.h"

namespace aerohub::testing {

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Guids are random per build: each becomes "guid-N", numbered by its first appearance.
inline std::string numberGuids(const std::string& text) {
  // Matches lower-case hex digits; a guid written in capitals stays as it is.
  static const std::regex guid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
  std::map<std::string, std::size_t> numbers;
  std::string out;
  auto last = text.cbegin();
  for (std::sregex_iterator it(text.begin(), text.end(), guid), end; it != end; ++it) {
    out.append(last, (*it)[0].first);
    // The size is taken before insertion, so numbering starts at 0, and a known guid keeps its
    // number: texts A, B, A become guid-0, guid-1, guid-0.
    const auto [entry, added] = numbers.emplace(it->str(), numbers.size());
    out += "guid-" + std::to_string(entry->second);
    last = (*it)[0].second;
  }
  // Adds the text after the last guid, or the whole text when there was none.
  out.append(last, text.cend());
  return out;
}

inline nlohmann::json withNumberedGuids(const std::string& text) {
  return nlohmann::json::parse(numberGuids(text));
}

// Polls "GetFacilitiesData" until the ready text comes; every earlier answer must be the not-ready one.
inline bool pollUntilReady(WsTestClient& client,
                           std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  // Once set, this stays set, so one wrong answer fails the poll even if the ready text follows. A
  // missing reply becomes "" and counts as wrong too.
  bool unexpected = false;
  const bool ready = eventually(
      [&] {
        client.send("GetFacilitiesData");
        const auto reply = client.receive().value_or("");
        if (reply != "FacilitiesDataReady" && reply != "NO_FACILITY_DATA_READY") unexpected = true;
        return reply == "FacilitiesDataReady";
      },
      timeout);
  return ready && !unexpected;
}

}  // namespace aerohub::testing
