// Whole-file reads for lexicons, configurations and voice models.
#ifndef TALVOX_FILE_READ_H
#define TALVOX_FILE_READ_H

#include <cstdio>
#include <memory>
#include <optional>

namespace talvox {

// A path as the C library takes it (the system's narrow character set on Windows).
std::FILE* openForReading(const char* path);
// A UTF-8 path, whatever the system's narrow character set (wide-character open on Windows).
std::FILE* openUtf8ForReading(const char* utf8Path);

// The bytes of a file opened for reading, which it closes; nullopt when it is null or cannot be read
// (a directory, for one).
template <class Container>
std::optional<Container> readWholeFile(std::FILE* opened) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(opened, &std::fclose);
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

template <class Container>
std::optional<Container> readWholeFile(const char* path) {
  return readWholeFile<Container>(openForReading(path));
}

}  // namespace talvox

#endif  // TALVOX_FILE_READ_H
