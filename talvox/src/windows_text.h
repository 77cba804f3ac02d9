// UTF-8 to and from the UTF-16 of the Windows wide-character functions.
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

// A NUL-terminated wide string as UTF-8; unpaired surrogates become U+FFFD.
inline std::string narrow(const wchar_t* wide) {
  if (wide == nullptr || *wide == L'\0') return {};
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string utf8(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), length, nullptr, nullptr);
  utf8.resize(static_cast<std::size_t>(length - 1));
  return utf8;
}

}  // namespace talvox

#endif  // TALVOX_WINDOWS_TEXT_H
