/*
 * Opens files in binary mode; a UTF-8 path goes through widen to the wide-character open.
 */
#include "file_read.h"
#include "windows_text.h"

namespace talvox {

std::FILE* openForReading(const char* path) {
  return std::fopen(path, "rb");
}

std::FILE* openUtf8ForReading(const char* utf8Path) {
  return ::_wfopen(widen(utf8Path).c_str(), L"rb");
}

}  // namespace talvox
