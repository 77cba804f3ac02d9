/*
 * Sets up the process-wide spdlog logger. openLogger gives a rolling file sink and, if wanted, a
 * console sink their own formatters, which differ only in colour, and then installs the logger as
 * the default one that the logging macros use.
 */
#include "config/logger.h"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <array>
#include <memory>

#include "config/rolling_gzip_sink.h"

namespace aerohub {
namespace {

// Level names as the log readers expect them, padded to five characters.
class PaddedLevel final : public spdlog::custom_flag_formatter {
 public:
  void format(const spdlog::details::log_msg& msg, const std::tm& /*tm*/,
              spdlog::memory_buf_t& dest) override {
    // Indexed by spdlog's level number, trace being 0; critical, number 5, is shown as ERROR too.
    static constexpr std::array<std::string_view, 7> kNames = {"TRACE", "DEBUG", "INFO ", "WARN ",
                                                               "ERROR", "ERROR", "OFF  "};
    const auto name = kNames.at(static_cast<std::size_t>(msg.level));
    dest.append(name.data(), name.data() + name.size());
  }
  std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<PaddedLevel>(); }
};

std::unique_ptr<spdlog::formatter> makeFormatter(bool colour) {
  auto f = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::local, "\r\n");
  // The flag must be registered before the pattern is set, because the pattern is compiled at that
  // point and '*' would not be recognised.
  f->add_flag<PaddedLevel>('*').set_pattern(logPattern(colour));
  return f;
}

}  // namespace

std::string logPattern(bool colour) {
  // %g carries the module path: the logging macros put it where spdlog keeps the file name.
  return colour ? "%Y-%m-%d %H:%M:%S.%F [%^%*%$] <%g:%#>:%v" : "%Y-%m-%d %H:%M:%S.%F [%*] <%g:%#>:%v";
}

Result<void> openLogger(const std::filesystem::path& logPath, const LoggerOptions& options) {
  try {
    // Comes first because the sink's constructor opens the file and throws if its folder is
    // missing.
    std::filesystem::create_directories(logPath.parent_path());
    auto file = std::make_shared<RollingGzipSink>(logPath, options.rollBytes);
    file->set_formatter(makeFormatter(false));
    std::vector<spdlog::sink_ptr> sinks{file};
    if (options.console) {
      auto console = std::make_shared<spdlog::sinks::stdout_color_sink_mt>();
      console->set_formatter(makeFormatter(true));
      sinks.push_back(console);
    }
    auto logger = std::make_shared<spdlog::logger>("aerohub", sinks.begin(), sinks.end());
    logger->set_level(spdlog::level::info);
    // Trace is the lowest level, so each record written is flushed at once and survives a sudden
    // end of the process.
    logger->flush_on(spdlog::level::trace);
    spdlog::set_default_logger(logger);
    return outcome::success();
  } catch (const std::filesystem::filesystem_error& e) {
    return e.code();
  } catch (const spdlog::spdlog_ex&) {
    return std::make_error_code(std::errc::io_error);
  }
}

}  // namespace aerohub
