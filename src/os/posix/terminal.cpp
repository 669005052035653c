// Terminal line mode on POSIX through termios. The mode found is restored at
// the end of the program and, through a handler of the signals that stop a
// run, also when the user interrupts it; the handler then lets the signal end
// the program as it would have without it.
#include "os/terminal.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

namespace korap {

namespace {

constexpr int STOP_SIGNALS[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

bool modeChanged = false;
int terminalFd = -1;
termios foundMode;

void stopOnSignal(int sig) {
  if (modeChanged) ::tcsetattr(terminalFd, TCSADRAIN, &foundMode);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

void leaveLineMode() {
  if (!modeChanged) return;
  ::tcsetattr(terminalFd, TCSADRAIN, &foundMode);
  modeChanged = false;
}

void enterLineMode(int fd) {
  termios mode;
  if (::tcgetattr(fd, &mode) != 0) return;
  bool lineMode = (mode.c_lflag & ICANON) && (mode.c_lflag & ECHO) && (mode.c_iflag & ICRNL);
  if (lineMode) return;  // the usual case: nothing to change, nothing to restore
  foundMode = mode;
  terminalFd = fd;
  // Enter must end the line (ICRNL turns its CR into the LF that line mode
  // waits for) and the user must see what is typed.
  mode.c_lflag |= ICANON | ECHO;
  mode.c_iflag |= ICRNL;
  if (::tcsetattr(fd, TCSADRAIN, &mode) != 0) return;
  modeChanged = true;
  for (int sig : STOP_SIGNALS) {
    struct sigaction now;
    if (::sigaction(sig, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;  // kept ignored
    struct sigaction stop = {};
    stop.sa_handler = stopOnSignal;
    sigemptyset(&stop.sa_mask);
    ::sigaction(sig, &stop, nullptr);
  }
}

}  // namespace korap
