// SPDX-License-Identifier: MIT
// The command interpreter on the web: there is none. A page has no shell, and
// the node form, which shares the page's build, keeps to the page's rules, so
// the pause answers every typed command with its message and runs nothing.
#include "os/command.h"

namespace korap {

bool commandInterpreterAvailable() { return false; }

void runCommand(char*, int, int) {}

}  // namespace korap
