// SPDX-License-Identifier: MIT
// The terminal's input mode for the run. The dialogue assumes line-mode input
// with echo: a terminal found in another mode (after a full-screen program
// crashed, say) is put in line mode and given back as it was, at the end of the
// program and also when the user interrupts it (a signal on POSIX, Ctrl-C,
// Ctrl-Break or closing the window on Windows).
#pragma once

namespace korap {

// If fd is a terminal not in the mode the screens assume (line mode with echo,
// Enter's CR read as NL, the keyboard's signals, NL shown as CR NL), puts it in
// that mode. The caller registers leaveLineMode among the program's end steps.
void enterLineMode(int fd);
// Gives the terminal its mode back, if enterLineMode changed it; else nothing.
void leaveLineMode();

// If fd is a terminal, drops whatever was typed and not read yet. Text typed
// or pasted ahead belongs to the program's reads; where the program would
// otherwise hand it to a command interpreter (the pause's answer, the user's
// shell after a fatal failure), it goes instead.
void discardTypedAhead(int fd);

}  // namespace korap
