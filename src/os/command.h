// SPDX-License-Identifier: MIT
// Running one command line typed by the user through the system's command
// interpreter, on the console's own input and output, and waiting for it.
#pragma once

namespace korap {

// Runs command (a text ending in NUL) and returns when it has ended. The
// interpreter is the one the user's environment names (SHELL on POSIX, with
// "-c", when it is an absolute path to an executable file; COMSPEC on Windows,
// with "/c", when it is a full path), or the system's own (/bin/sh, cmd.exe)
// when none is named, the name is not such a path or the named one cannot be
// started. While it runs, the keyboard's interrupt reaches the command alone.
// A command that cannot be started or that fails is no concern of the caller:
// nothing is reported.
void runCommand(char* command, int inFd, int outFd);

// False where the system has no command interpreter to give a command to (a
// web page): runCommand must not be called there.
bool commandInterpreterAvailable();

}  // namespace korap
