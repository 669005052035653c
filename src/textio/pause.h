// SPDX-License-Identifier: MIT
// The pause prompt: shows its message and waits for the user's answer line; a
// typed command is run by the command interpreter before the run goes on.
#pragma once

#include <string_view>

namespace korap {

void pause(std::string_view message);
void pause();  // the message "Pause - Please enter a blank line (to continue) or a DOS command."

}  // namespace korap
