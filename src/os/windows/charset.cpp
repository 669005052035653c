// SPDX-License-Identifier: MIT
// The character-set decision on Windows: a console is written through the
// wide-character console API, so it shows the program's own glyphs whatever
// its code page; everything else keeps the program's bytes.
#include "os/charset.h"

#include "os/windows/error.h"

namespace korap {

bool terminalSpeaksUtf8(int fd) {
  DWORD mode = 0;
  return ::GetConsoleMode(handleOf(fd), &mode) != 0;
}

}  // namespace korap
