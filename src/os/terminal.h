// The terminal's input mode for the run. The dialogue assumes line-mode input
// with echo: a terminal found in another mode (after a full-screen program
// crashed, say) is put in line mode and given back as it was, at the end of the
// program and also when the user interrupts it (a signal on POSIX, Ctrl-C,
// Ctrl-Break or closing the window on Windows).
#pragma once

namespace korap {

// If fd is a terminal not in line mode with echo, puts it in that mode. The
// caller registers leaveLineMode among the program's end steps.
void enterLineMode(int fd);
// Gives the terminal its mode back, if enterLineMode changed it; else nothing.
void leaveLineMode();

}  // namespace korap
