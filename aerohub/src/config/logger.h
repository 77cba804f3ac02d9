#pragma once

#include <spdlog/spdlog.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "utils/result.h"

namespace aerohub {

struct LoggerOptions {
  // A live file larger than this is rolled into "<log>.0.gz".
  std::uint64_t rollBytes = 104857600;
  // The console copy; tests switch it off to keep their output readable.
  bool console = true;
};

// Opens the process-wide logger (file and standard output), creating the data folder as needed.
Result<void> openLogger(const std::filesystem::path& logPath, const LoggerOptions& options = {});

// The pattern both outputs share, less colour: date, level, module path and line, message.
std::string logPattern(bool colour);

}  // namespace aerohub

// Every source file names its module once (`constexpr const char* kLogModule = "aerohub::...";`)
// and logs through these; the module path takes the place of the file name in the line.
#define AH_LOG(level, ...)                                                                                \
  ::spdlog::default_logger_raw()->log(::spdlog::source_loc{kLogModule, __LINE__, SPDLOG_FUNCTION}, level, \
                                      __VA_ARGS__)
#define AH_ERROR(...) AH_LOG(::spdlog::level::err, __VA_ARGS__)
#define AH_WARN(...) AH_LOG(::spdlog::level::warn, __VA_ARGS__)
#define AH_INFO(...) AH_LOG(::spdlog::level::info, __VA_ARGS__)
#define AH_DEBUG(...) AH_LOG(::spdlog::level::debug, __VA_ARGS__)
#define AH_TRACE(...) AH_LOG(::spdlog::level::trace, __VA_ARGS__)
