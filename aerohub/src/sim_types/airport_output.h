#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "utils/result.h"

namespace aerohub {

// Whether an airport identifier may become part of a file name: ASCII letters, digits, '_' and '-',
// 1 to 16 characters. Identifiers come from clients, dumps and the simulator, so anything else
// could reach another folder.
bool isPlainAirportCode(std::string_view icao);

// An untrusted text made safe for one log line: quoted and escaped, long texts cut short.
std::string quotedForLog(std::string_view text);

// Where generated airport files go, fixed once at start from the per-user data folder and the
// command line, and handed to whoever assembles (the harvest and the replay command).
struct AirportOutput {
  // "GeneratedAirports" in the per-user data folder; empty when there is no such folder.
  std::filesystem::path generatedAirports;
  // Editor copies of generated airport files and of traffic airport files.
  bool airportEditorOutput = false;
  bool trafficEditorOutput = false;

  // The folder under the per-user data folder ("<profile>/AppData/LocalLow/Halvern/Corvane/").
  static AirportOutput inDataFolder(const std::filesystem::path& dataFolder);
};

// `folder`, created with its parents when missing. Logs the error line of each failure.
Result<std::filesystem::path, std::string> generatedAirportsFolder(const std::filesystem::path& folder);

// Replaces `path` with `text` in one step: written to a temporary file beside it and renamed, so a
// reader never sees a half-written file.
Result<void, std::string> replaceFile(const std::filesystem::path& path, std::string_view text);

// Everything one assembly writes.
struct AirportFiles {
  // The collection as received, for the editor (written first).
  std::optional<std::filesystem::path> rawEditorPath;
  std::string rawText;
  // A copy of the generated file for the editor.
  std::optional<std::filesystem::path> editorCopyPath;
  // The output folder, the generated file's name in it, and its text.
  std::filesystem::path folder;
  std::string fileName;
  std::string text;
};

// Where one kind of generated file goes.
struct OutputNames {
  std::string_view rawEditorFolder;  // relative to the working directory
  std::string_view rawEditorSuffix;
  std::string_view editorCopyFolder;
  std::string_view suffix;  // of the generated file and its editor copy
};

// One assembly's file work: refuses an identifier that is not a plain code (warn line, nothing
// written), otherwise builds the texts and writes them. Without an airport (`icao` empty) the file
// is "Unknown" + suffix and no raw copy is written.
Result<std::filesystem::path, std::string> writeAssembly(const std::optional<std::string>& icao,
                                                         const std::filesystem::path& folder,
                                                         bool editorOutput, const OutputNames& names,
                                                         const std::function<std::string()>& rawText,
                                                         const std::function<std::string()>& text);

// Writes the files in order and stops at the first failure, logging it at error level; returns the
// generated file's path. Assemblies of the same airport from different threads never interleave.
Result<std::filesystem::path, std::string> writeAirportFiles(const AirportFiles& files);

}  // namespace aerohub
