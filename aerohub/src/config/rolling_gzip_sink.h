#pragma once

#include <spdlog/sinks/base_sink.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace aerohub {

// A file sink that, once the live file has grown past a size, keeps the two newest generations as
// "<file>.0.gz" (newer) and "<file>.1.gz" (older) and starts the live file afresh.
class RollingGzipSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  RollingGzipSink(std::filesystem::path file, std::uint64_t rollBytes);

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override;
  void flush_() override;

 private:
  void roll();
  void open(bool truncate);

  std::filesystem::path file_;
  std::uint64_t rollBytes_;
  std::uint64_t size_ = 0;
  // Opened by path, so a per-user folder with any characters in its name works on every platform.
  std::ofstream out_;
};

// Compresses `from` into a new gzip file `to`; false when either side fails.
bool gzipFile(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace aerohub
