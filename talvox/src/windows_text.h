// UTF-8 to the UTF-16 the Windows wide-character functions take.
#ifndef TALVOX_WINDOWS_TEXT_H
#define TALVOX_WINDOWS_TEXT_H

#include <windows.h>

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>

namespace talvox {

// Bytes that are not UTF-8 become U+FFFD, as the system converts them everywhere else.
inline std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(std::min<std::size_t>(utf8.size(), INT_MAX));
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

}  // namespace talvox

#endif  // TALVOX_WINDOWS_TEXT_H
