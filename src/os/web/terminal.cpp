// SPDX-License-Identifier: MIT
// The terminal's mode on the web. The page's terminal is always in line mode
// with echo (its line discipline is the page's own), and node's is whatever the
// shell left, which the program cannot change without the system's terminal
// calls; so there is no mode to set or give back. Typed-ahead text is dropped
// by the host.
#include "os/terminal.h"

#include "os/web/host.h"

namespace korap {

void enterLineMode(int) {}
void leaveLineMode() {}

void discardTypedAhead(int fd) {
  if (korap_host_is_terminal(fd) == 1) korap_host_discard_input(fd);
}

}  // namespace korap
