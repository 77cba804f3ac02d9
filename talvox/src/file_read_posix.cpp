#include "file_read.h"

namespace talvox {

std::FILE* openForReading(const char* path) {
  return std::fopen(path, "rb");
}

// Paths are bytes here: UTF-8 is opened as it is.
std::FILE* openUtf8ForReading(const char* utf8Path) {
  return std::fopen(utf8Path, "rb");
}

}  // namespace talvox
