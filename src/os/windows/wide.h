// SPDX-License-Identifier: MIT
// Text handed to the wide-character system calls: the program's names and
// commands are bytes, taken as UTF-8 (the ASCII report names read the same in
// any code page), so no call depends on the process's ANSI code page.
#pragma once

#include <windows.h>

#include <string>

namespace korap {

// text as UTF-16 (invalid bytes become U+FFFD), or empty when the conversion fails.
inline std::wstring wideFromUtf8(const char* text) {
  int n = ::MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (n <= 0) return {};
  std::wstring w(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text, -1, w.data(), n);
  w.resize(static_cast<size_t>(n - 1));
  return w;
}

}  // namespace korap
