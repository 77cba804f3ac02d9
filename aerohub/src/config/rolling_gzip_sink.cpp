#include "config/rolling_gzip_sink.h"

#include <zlib.h>

#include <array>
#include <fstream>
#include <system_error>

namespace aerohub {

RollingGzipSink::RollingGzipSink(std::filesystem::path file, std::uint64_t rollBytes)
    : file_(std::move(file)), rollBytes_(rollBytes) {
  out_.open(file_.string(), false);
  size_ = out_.size();
}

void RollingGzipSink::sink_it_(const spdlog::details::log_msg& msg) {
  spdlog::memory_buf_t formatted;
  formatter_->format(msg, formatted);
  out_.write(formatted);
  size_ += formatted.size();
  if (size_ > rollBytes_) roll();
}

void RollingGzipSink::flush_() {
  out_.flush();
}

void RollingGzipSink::roll() {
  out_.close();
  const auto newer = std::filesystem::path(file_.string() + ".0.gz");
  const auto older = std::filesystem::path(file_.string() + ".1.gz");
  std::error_code ec;
  std::filesystem::remove(older, ec);
  if (std::filesystem::exists(newer, ec)) std::filesystem::rename(newer, older, ec);
  // A failed compression must not stop logging; the records of that window are then lost.
  gzipFile(file_, newer);
  out_.open(file_.string(), true);
  size_ = 0;
}

bool gzipFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) return false;
  gzFile gz = gzopen(to.string().c_str(), "wb6");
  if (gz == nullptr) return false;
  std::array<char, 1 << 16> chunk{};
  bool ok = true;
  while (in) {
    in.read(chunk.data(), chunk.size());
    const auto n = static_cast<unsigned>(in.gcount());
    if (n > 0 && gzwrite(gz, chunk.data(), n) != static_cast<int>(n)) {
      ok = false;
      break;
    }
  }
  return gzclose(gz) == Z_OK && ok;
}

}  // namespace aerohub
