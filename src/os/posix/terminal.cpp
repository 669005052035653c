// SPDX-License-Identifier: MIT
// Terminal line mode on POSIX through termios. The mode found is restored,
// exactly as it was, at the end of the program and, through the handler of the
// steps taken when the run is stopped (os/stop_steps.h), also when the user interrupts it.
// Typed-ahead input is dropped with tcflush.
#include "os/terminal.h"

#include <termios.h>
#include <unistd.h>

#include "os/posix/retry.h"
#include "os/stop_steps.h"

namespace korap {

namespace {

bool modeChanged = false;
int terminalFd = -1;
termios foundMode;

void restoreOnSignal() {
  if (modeChanged) retried([] { return ::tcsetattr(terminalFd, TCSADRAIN, &foundMode); });
}

}  // namespace

void leaveLineMode() {
  if (!modeChanged) return;
  retried([] { return ::tcsetattr(terminalFd, TCSADRAIN, &foundMode); });  // waits for output: may be interrupted
  modeChanged = false;
}

void enterLineMode(int fd) {
  termios mode;
  if (retried([&] { return ::tcgetattr(fd, &mode); }) != 0) return;
  // What the screens assume: Enter ends the line (ICRNL turns its CR into the
  // LF that line mode waits for), the user sees what is typed, Ctrl-C and its
  // kin interrupt, and the echo of Enter returns to column 1 (NL shown as CR
  // NL), so the text after a read starts at the left edge.
  constexpr tcflag_t LOCAL = ICANON | ECHO | ISIG;
  constexpr tcflag_t INPUT = ICRNL;
  constexpr tcflag_t OUTPUT = OPOST | ONLCR;
  bool lineMode = (mode.c_lflag & LOCAL) == LOCAL && (mode.c_iflag & INPUT) == INPUT &&
                  (mode.c_oflag & OUTPUT) == OUTPUT;
  if (lineMode) return;  // the usual case: nothing to change, nothing to restore
  foundMode = mode;
  terminalFd = fd;
  mode.c_lflag |= LOCAL;
  mode.c_iflag |= INPUT;
  mode.c_oflag |= OUTPUT;
  if (retried([&] { return ::tcsetattr(fd, TCSADRAIN, &mode); }) != 0) return;
  modeChanged = true;
  addStopStep(restoreOnSignal);
}

void discardTypedAhead(int fd) {
  if (::isatty(fd) == 1) retried([&] { return ::tcflush(fd, TCIFLUSH); });
}

}  // namespace korap
