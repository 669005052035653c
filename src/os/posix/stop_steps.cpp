// SPDX-License-Identifier: MIT
// The steps taken when the run is stopped, on POSIX: one handler on the
// signals that stop a run (each unless it was found ignored), put in place by
// the first step added, which takes every step and then lets the signal end
// the program; holds are the stopping signals blocked. While a command runs,
// the program ignores interrupt and quit as system(3) does, and its child
// gets back the dispositions the program found.
#include "os/stop_steps.h"

#include <signal.h>

#include "os/posix/signals.h"

namespace korap {

namespace {

constexpr int STOP_SIGNALS[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
constexpr int STOP_STEP_LIMIT = 4;

void (*stopSteps[STOP_STEP_LIMIT])() = {};
int stopStepCount = 0;

int holdDepth = 0;
sigset_t beforeHold;

bool leftToCommand = false;
struct sigaction interruptFound;
struct sigaction quitFound;

void stopOnSignal(int sig) {
  for (int k = 0; k < stopStepCount; ++k) stopSteps[k]();
  ::signal(sig, SIG_DFL);
  ::raise(sig);  // blocked until the handler returns, then ends the program
}

}  // namespace

void addStopStep(void (*step)()) {
  for (int k = 0; k < stopStepCount; ++k)
    if (stopSteps[k] == step) return;  // added once, however often it is asked for
  if (stopStepCount == STOP_STEP_LIMIT) return;
  stopSteps[stopStepCount++] = step;
  if (stopStepCount > 1) return;  // the handler is in place already
  for (int sig : STOP_SIGNALS) {
    struct sigaction now;
    if (::sigaction(sig, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;  // kept ignored
    struct sigaction stop = {};
    stop.sa_handler = stopOnSignal;
    sigemptyset(&stop.sa_mask);
    for (int other : STOP_SIGNALS) sigaddset(&stop.sa_mask, other);  // one stop at a time
    ::sigaction(sig, &stop, nullptr);
  }
}

void holdStopSteps() {
  if (holdDepth++ > 0) return;
  sigset_t stops;
  sigemptyset(&stops);
  for (int sig : STOP_SIGNALS) sigaddset(&stops, sig);
  ::sigprocmask(SIG_BLOCK, &stops, &beforeHold);
}

void releaseStopSteps() {
  if (--holdDepth > 0) return;
  ::sigprocmask(SIG_SETMASK, &beforeHold, nullptr);
}

void leaveStopsToCommand() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &interruptFound);
  ::sigaction(SIGQUIT, &ignore, &quitFound);
  leftToCommand = true;
}

void takeStopsBack() {
  if (!leftToCommand) return;
  ::sigaction(SIGINT, &interruptFound, nullptr);
  ::sigaction(SIGQUIT, &quitFound, nullptr);
  leftToCommand = false;
}

void restoreStopSignalsForChild() {
  // The child's interrupt and quit are the ones found before the command, not
  // the parent's ignoring of them. Handlers fall back to the default at exec
  // by themselves, but not before: a stop that came until then would take the
  // program's steps in its copy, so the stop handler goes now.
  if (leftToCommand) {
    ::sigaction(SIGINT, &interruptFound, nullptr);
    ::sigaction(SIGQUIT, &quitFound, nullptr);
  }
  for (int sig : STOP_SIGNALS) {
    struct sigaction now;
    if (::sigaction(sig, nullptr, &now) == 0 && now.sa_handler == stopOnSignal) ::signal(sig, SIG_DFL);
  }
}

}  // namespace korap
