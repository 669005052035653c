// The terminal and the signals around the console. The program's dialogue
// assumes line-mode input with echo: a terminal left in another mode (after a
// full-screen program crashed, say) is put in line mode for the run and given
// back as it was at every end, also when the user interrupts the run. SIGPIPE
// is ignored so a reader of standard output that went away cannot end the run;
// a command started at the pause gets the dispositions the program found.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "textio/console_internal.h"
#include "textio/failure.h"

namespace korap {

namespace {

constexpr int STOP_SIGNALS[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

bool brokenPipeSaved = false;
struct sigaction foundBrokenPipe;

bool modeChanged = false;
int terminalFd = -1;
termios foundMode;

}  // namespace

void leaveLineMode() {
  if (!modeChanged) return;
  ::tcsetattr(terminalFd, TCSADRAIN, &foundMode);
  modeChanged = false;
}

namespace {

// An interrupted run gives the terminal back before it dies of the signal as
// it would have without this handler.
void stopOnSignal(int sig) {
  if (modeChanged) ::tcsetattr(terminalFd, TCSADRAIN, &foundMode);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

void ignoreBrokenPipe() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  if (!brokenPipeSaved) {
    ::sigaction(SIGPIPE, &ignore, &foundBrokenPipe);
    brokenPipeSaved = true;
  } else {
    ::sigaction(SIGPIPE, &ignore, nullptr);
  }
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
  addEndStep(leaveLineMode);
  for (int sig : STOP_SIGNALS) {
    struct sigaction now;
    if (::sigaction(sig, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;  // kept ignored
    struct sigaction stop = {};
    stop.sa_handler = stopOnSignal;
    sigemptyset(&stop.sa_mask);
    ::sigaction(sig, &stop, nullptr);
  }
}

void restoreSignalsForChild() {
  // Handlers fall back to the default at exec by themselves; an ignored
  // SIGPIPE would stay ignored, so the one the program found is put back.
  if (brokenPipeSaved) ::sigaction(SIGPIPE, &foundBrokenPipe, nullptr);
}

}  // namespace korap
