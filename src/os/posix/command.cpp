// SPDX-License-Identifier: MIT
// The command interpreter on POSIX, like the C library's system(): fork, run
// the line with "-c", wait. The program ignores the keyboard's interrupt and
// quit while it waits, so they reach the command alone.
#include "os/command.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "os/posix/signals.h"
#include "os/stop_steps.h"

namespace korap {

namespace {

constexpr char FALLBACK_SHELL[] = "/bin/sh";

// The command interpreter named by SHELL runs the line with "-c" when SHELL is
// an absolute path to an executable file; otherwise /bin/sh does. A bare or
// relative name is never looked up, least of all in the current directory,
// where anyone may have put a program of that name.
bool usableShell(const char* shell) {
  struct stat st;
  return shell != nullptr && shell[0] == '/' && ::stat(shell, &st) == 0 && S_ISREG(st.st_mode) &&
         ::access(shell, X_OK) == 0;
}

[[noreturn]] void runInChild(char* command, int inFd, int outFd) {
  restoreSignalsForChild();
  if (inFd != 0) ::dup2(inFd, 0);
  if (outFd != 1) ::dup2(outFd, 1);
  char dashC[] = "-c";
  const char* shell = std::getenv("SHELL");
  if (usableShell(shell)) {
    char* argv[] = {const_cast<char*>(shell), dashC, command, nullptr};
    ::execv(shell, argv);
  }
  char sh[] = "sh";
  char* argv[] = {sh, dashC, command, nullptr};
  ::execv(FALLBACK_SHELL, argv);
  ::_exit(127);
}

}  // namespace

bool commandInterpreterAvailable() { return true; }

void runCommand(char* command, int inFd, int outFd) {
  leaveStopsToCommand();
  pid_t child = ::fork();
  if (child == 0) runInChild(command, inFd, outFd);
  if (child > 0) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  takeStopsBack();
}

}  // namespace korap
