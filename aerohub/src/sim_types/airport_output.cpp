/*
 * Puts the files of one assembly on disk. writeAssembly vets the identifier, derives names and
 * texts, and passes them to writeAirportFiles, which holds a process-wide lock while it writes the
 * editor copies first and the generated file last. Each write goes through replaceFile, which
 * fills a temporary file and renames it over the target. Failures come back as text in the Result,
 * and the first one ends the sequence.
 */
#include "sim_types/airport_output.h"

#include <atomic>
#include <fstream>
#include <mutex>
#include <random>
#include <system_error>

#include "config/logger.h"
#include "utils/json_writer.h"

namespace aerohub {
namespace {

// A log target others filter on: fixed, whatever folder holds the file.
constexpr const char* kLogModule = "aerohub::utils::airport_output";
constexpr std::size_t kMaxAirportCode = 16;
constexpr std::size_t kMaxLoggedBytes = 64;

// Assemblies run on the collector thread and on WebSocket tasks; one writer at a time keeps the
// editor copies and the generated file of one assembly together.
std::mutex& writeMutex() {
  // A function-local static is built on first use, and the language makes that first use
  // thread-safe.
  static std::mutex m;
  return m;
}

// Explicit ranges keep the test to ASCII; std::isalnum depends on the locale and is undefined for
// negative char values.
bool isPlainCodeChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// For "KSEA.json" the first call gives "KSEA.json.<token>.0.tmp" and the next one ends in
// ".1.tmp". The file stays in the target's own folder because a rename across file systems can
// fail.
std::filesystem::path temporaryBeside(const std::filesystem::path& path) {
  // A token drawn once per process keeps two bridges' temporary names apart, as a process id would,
  // without a platform's own call.
  static const unsigned long long token = std::random_device{}() * 0x100000000ULL + std::random_device{}();
  // Atomic because replaceFile can also be called directly, without the lock that
  // writeAirportFiles takes.
  static std::atomic<unsigned> counter{0};
  auto name = path.filename().string();
  name += ".";
  name += std::to_string(token);
  name += ".";
  name += std::to_string(counter.fetch_add(1));
  name += ".tmp";
  return path.parent_path() / name;
}

// Logs before moving the message into the result, since a moved-from string may be empty.
Result<std::filesystem::path, std::string> failed(std::string message) {
  AH_ERROR("{}", message);
  return outcome::failure(std::move(message));
}

}  // namespace

// Dots and path separators are not in the accepted set, so "../KSEA" fails at its first character.
// An empty code fails as well; it would leave a file name made of the suffix alone.
bool isPlainAirportCode(std::string_view icao) {
  if (icao.empty() || icao.size() > kMaxAirportCode) return false;
  for (char c : icao) {
    if (!isPlainCodeChar(c)) return false;
  }
  return true;
}

std::string quotedForLog(std::string_view text) {
  std::string out;
  // The limit counts input bytes before escaping, so the logged text can be longer than 64. A
  // 70-byte input loses its last 6 bytes and gets the dots after the quoted part.
  appendJsonString(out, text.substr(0, kMaxLoggedBytes));
  if (text.size() > kMaxLoggedBytes) out += "...";
  return out;
}

AirportOutput AirportOutput::inDataFolder(const std::filesystem::path& dataFolder) {
  AirportOutput output;
  // An empty data folder leaves the path empty instead of a relative "GeneratedAirports";
  // generatedAirportsFolder later turns that into an error.
  if (!dataFolder.empty()) output.generatedAirports = dataFolder / "GeneratedAirports";
  return output;
}

Result<std::filesystem::path, std::string> generatedAirportsFolder(const std::filesystem::path& folder) {
  // Without a per-user folder, a relative path would land wherever the bridge was started.
  if (folder.empty())
    return failed("Unable to create output location for generated airports, cannot continue");
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    // The short circuit matters: after a failed creation the second is_directory call is skipped,
    // as it would overwrite the reason in ec.
    if (ec || !std::filesystem::is_directory(folder, ec)) {
      // Without this, a path that is no directory but raised no error would be reported with a
      // success message as its reason.
      if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
      return failed("Unable to create required directory for generated airports: reason: " + ec.message());
    }
  }
  return outcome::success(folder);
}

Result<void, std::string> replaceFile(const std::filesystem::path& path, std::string_view text) {
  const auto temporary = temporaryBeside(path);
  {
    // Binary mode keeps newlines as they are in the text, on Windows too.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return std::string("cannot create ") + temporary.string();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing here flushes the last buffered bytes while the stream state can still be checked;
    // the destructor would hide a failed flush. It also releases the file before the rename.
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return std::string("cannot write ") + temporary.string();
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    // A separate code for the clean-up keeps the rename's own reason in ec for the message below.
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return "cannot replace " + path.string() + ": " + ec.message();
  }
  return outcome::success();
}

Result<std::filesystem::path, std::string> writeAssembly(const std::optional<std::string>& icao,
                                                         const std::filesystem::path& folder,
                                                         bool editorOutput, const OutputNames& names,
                                                         const std::function<std::string()>& rawText,
                                                         const std::function<std::string()>& text) {
  // With `icao` "KSEA" and a suffix of ".json" the generated file is "KSEA.json". The text
  // callbacks run here, before the lock is taken, so a slow one does not hold up another thread's
  // writes.
  AirportFiles files;
  files.folder = folder;
  std::string stem = "Unknown";
  if (icao) {
    if (!isPlainAirportCode(*icao)) {
      std::string message = "Refused to write the files of airport " + quotedForLog(*icao) +
                            ": an airport identifier must be 1 to 16 letters, digits, '_' or '-'";
      AH_WARN("{}", message);
      return outcome::failure(std::move(message));
    }
    stem = *icao;
    if (editorOutput) {
      // Plain string concatenation: the folder names must bring their own trailing separator.
      files.rawEditorPath = std::string(names.rawEditorFolder) + stem + std::string(names.rawEditorSuffix);
      files.rawText = rawText();
    }
  }
  files.text = text();
  files.fileName = stem + std::string(names.suffix);
  if (editorOutput) files.editorCopyPath = std::string(names.editorCopyFolder) + files.fileName;
  return writeAirportFiles(files);
}

Result<std::filesystem::path, std::string> writeAirportFiles(const AirportFiles& files) {
  std::lock_guard lock(writeMutex());
  // The pairs hold pointers, so the texts are not copied. The raw collection comes first and is
  // thus already on disk if a later write fails.
  for (const auto& [editorPath, text] :
       {std::pair{&files.rawEditorPath, &files.rawText}, std::pair{&files.editorCopyPath, &files.text}}) {
    if (!*editorPath) continue;
    if (auto written = replaceFile(**editorPath, *text); !written) {
      return failed("Unable to write the editor copy " + (*editorPath)->string() + ": " + written.error());
    }
  }
  // Resolved after the editor copies, so those are written even when there is no usable output
  // folder.
  auto folder = generatedAirportsFolder(files.folder);
  if (!folder) return outcome::failure(folder.error());
  const auto path = folder.value() / files.fileName;
  if (auto written = replaceFile(path, files.text); !written) {
    // The returned message names only the path; the underlying cause goes to the debug log.
    AH_DEBUG("{}", written.error());
    return failed("Unable to find path for " + path.string() + ", cannot continue");
  }
  return outcome::success(path);
}

}  // namespace aerohub
