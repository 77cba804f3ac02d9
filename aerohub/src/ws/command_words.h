#pragma once

#include <cstddef>
#include <string_view>

// The words a client's text frame is, or starts with, as the client application sends them. A word
// that takes an argument is followed by ':' and the argument ("LoadFacilitiesData:KSEA").
namespace aerohub::command_words {

inline constexpr std::string_view kGetData = "GetData";
inline constexpr std::string_view kPing = "ping";
inline constexpr std::string_view kQuit = "Quit";
inline constexpr std::string_view kKeyBindReload = "KeyBindReload";
inline constexpr std::string_view kGetFacilitiesData = "GetFacilitiesData";
// With an argument.
inline constexpr std::string_view kSetFrequency = "SetFrequency";
inline constexpr std::string_view kFacilitiesJson = "FacilitiesJson";
inline constexpr std::string_view kTrafficFacilitiesJson = "TrafficFacilitiesJson";
inline constexpr std::string_view kLoadFacilitiesData = "LoadFacilitiesData";
inline constexpr std::string_view kLoadTrafficFacilitiesData = "LoadTrafficFacilitiesData";
inline constexpr std::string_view kRequestAiInfoData = "RequestAIInfoData";
// Ours, not the client application's: a generated airport file's text, for clients that cannot read
// the per-user folder (the live view in a browser).
inline constexpr std::string_view kGetAirportFile = "GetAirportFile";

inline constexpr char kArgumentSeparator = ':';

// Whether `text` starts with `word` followed by its argument separator.
constexpr bool startsWithWord(std::string_view text, std::string_view word) {
  return text.size() > word.size() && text.substr(0, word.size()) == word &&
         text[word.size()] == kArgumentSeparator;
}

// Whether `word` and its separator appear anywhere in `text`.
constexpr bool containsWord(std::string_view text, std::string_view word) {
  for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    if (startsWithWord(text.substr(at), word)) return true;
  }
  return false;
}

}  // namespace aerohub::command_words
