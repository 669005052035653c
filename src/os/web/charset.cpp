// SPDX-License-Identifier: MIT
// The character-set decision on the web: the page's screen always shows
// UTF-8; under node a terminal does when the locale's name says so (node cannot
// load the C library's locales, so the name alone decides, as it does on POSIX
// for a locale that is not installed).
#include "os/charset.h"

#include "os/web/host.h"

namespace korap {

bool terminalSpeaksUtf8(int fd) { return korap_host_speaks_utf8(fd) == 1; }

}  // namespace korap
