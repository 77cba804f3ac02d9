// Whole-file reads for lexicons and configurations.
#ifndef TALVOX_FILE_READ_H
#define TALVOX_FILE_READ_H

#include <cstdio>
#include <memory>
#include <optional>

namespace talvox {

inline std::FILE* openForReading(const char* path) {
  return std::fopen(path, "rb");
}
#if defined(_WIN32)
inline std::FILE* openForReading(const wchar_t* path) {
  return ::_wfopen(path, L"rb");
}
#endif

// The file's bytes; nullopt when it cannot be opened or read (a directory, for one). A wide path
// (Windows) is opened with the wide-character function.
template <class Container, class Char>
std::optional<Container> readWholeFile(const Char* path) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(openForReading(path), &std::fclose);
  if (!file) return std::nullopt;
  Container bytes;
  char chunk[1 << 16];
  for (;;) {
    const std::size_t n = std::fread(chunk, 1, sizeof chunk, file.get());
    bytes.insert(bytes.end(), chunk, chunk + n);
    if (n < sizeof chunk) break;
  }
  if (std::ferror(file.get())) return std::nullopt;
  return bytes;
}

}  // namespace talvox

#endif  // TALVOX_FILE_READ_H
