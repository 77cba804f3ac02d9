/*
 * Appends log records to a live file and counts its bytes. When the count passes the limit, roll
 * shifts the compressed generations by one, packs the live file with gzipFile and starts it again
 * empty.
 */
#include "config/rolling_gzip_sink.h"

#include <zlib.h>

#include <array>
#include <fstream>
#include <system_error>

namespace aerohub {

RollingGzipSink::RollingGzipSink(std::filesystem::path file, std::uint64_t rollBytes)
    : file_(std::move(file)), rollBytes_(rollBytes) {
  // Opening for append keeps the records of earlier runs, and the size is read afterwards so that
  // they count towards the limit.
  open(false);
  std::error_code ec;
  const auto existing = std::filesystem::file_size(file_, ec);
  size_ = ec ? 0 : existing;
}

void RollingGzipSink::open(bool truncate) {
  out_.open(file_, std::ios::binary | (truncate ? std::ios::trunc : std::ios::app));
  if (!out_) throw spdlog::spdlog_ex("cannot open the log file " + file_.string());
}

// base_sink calls this with its mutex held, so a roll cannot overlap another write. The check
// follows the write, so a record is never split and the file may pass the limit by part of one.
void RollingGzipSink::sink_it_(const spdlog::details::log_msg& msg) {
  spdlog::memory_buf_t formatted;
  formatter_->format(msg, formatted);
  out_.write(formatted.data(), static_cast<std::streamsize>(formatted.size()));
  size_ += formatted.size();
  if (size_ > rollBytes_) roll();
}

void RollingGzipSink::flush_() {
  out_.flush();
}

void RollingGzipSink::roll() {
  out_.close();
  auto newer = file_;
  newer += ".0.gz";
  auto older = file_;
  older += ".1.gz";
  std::error_code ec;
  // The older generation goes first to free its name for the rename, which in turn frees the newer
  // name for the file about to be packed.
  std::filesystem::remove(older, ec);
  if (std::filesystem::exists(newer, ec)) std::filesystem::rename(newer, older, ec);
  // A failed compression must not stop logging; the records of that window are then lost.
  gzipFile(file_, newer);
  out_.clear();
  open(true);
  size_ = 0;
}

bool gzipFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) return false;
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  z_stream z{};
  // 15 window bits plus 16: a gzip header and trailer around the deflate stream.
  if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  std::array<char, 1 << 16> chunk{};
  std::array<char, 1 << 16> packed{};
  bool ok = true;
  int flush = Z_NO_FLUSH;
  // Reading to the end of the input switches to Z_FINISH: 100000 bytes go in as 65536 and then
  // 34464 with the finish flag. An empty file still gets one finishing pass and becomes a valid
  // empty gzip file.
  while (ok && flush != Z_FINISH) {
    in.read(chunk.data(), chunk.size());
    if (in.bad()) ok = false;
    flush = in.eof() ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = reinterpret_cast<Bytef*>(chunk.data());
    z.avail_in = static_cast<uInt>(in.gcount());
    // A completely filled output buffer means deflate may hold more, so it is called again until
    // space is left over.
    do {
      z.next_out = reinterpret_cast<Bytef*>(packed.data());
      z.avail_out = static_cast<uInt>(packed.size());
      if (deflate(&z, flush) == Z_STREAM_ERROR) ok = false;
      out.write(packed.data(), static_cast<std::streamsize>(packed.size() - z.avail_out));
    } while (ok && z.avail_out == 0);
  }
  deflateEnd(&z);
  // Closed before the result is tested, so that an error in writing the last buffered bytes is
  // reported too.
  out.close();
  return ok && !out.fail();
}

}  // namespace aerohub
