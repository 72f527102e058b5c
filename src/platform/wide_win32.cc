/*
 * Converts text by calling the Windows function twice, once for the size and once to fill a string
 * of exactly that size.
 */
#include "platform/wide_win32.h"

#include <windows.h>

namespace tieba {

std::wstring widen(std::string_view utf8) {
  // The Windows call fails on a length of 0, so empty text is answered here.
  if (utf8.empty()) return {};
  int length = static_cast<int>(utf8.size());
  int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), size);
  return wide;
}

std::string narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  // With an explicit length, no terminating null is counted or written.
  int length = static_cast<int>(utf16.size());
  int size = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, text.data(), size, nullptr, nullptr);
  return text;
}

}  // namespace tieba
