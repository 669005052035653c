// SPDX-License-Identifier: MIT
// Whether the program's code page 437 bytes must be turned into their glyphs
// (the program's own table, textio/cp437.h) as UTF-8 text before they reach a
// descriptor. Files and pipes always keep the program's bytes.
#pragma once

namespace korap {

// True when the bytes written to fd must go through cp437ToUtf8: on POSIX, fd
// is a terminal and the character set of the user's locale (LC_ALL, LC_CTYPE,
// LANG) is UTF-8, and the program's own locale is left as it was found; on
// Windows, fd is a console, which is then written as UTF-16 whatever its code
// page (writeStream converts).
bool terminalSpeaksUtf8(int fd);

}  // namespace korap
