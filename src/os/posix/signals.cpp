// SPDX-License-Identifier: MIT
// The ignored SIGPIPE and SIGXFSZ, each changed once and its disposition of
// before kept, so a command run at the pause starts as the program did; and
// the one handler of the signals that stop a run, which puts things right
// before the signal ends the program.
#include "os/posix/signals.h"

#include <signal.h>

namespace korap {

namespace {

struct Saved {
  bool changed = false;
  struct sigaction found;
};

Saved brokenPipe;
Saved fileSize;

constexpr int STOP_SIGNALS[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
constexpr int STOP_STEP_LIMIT = 4;

void (*stopSteps[STOP_STEP_LIMIT])() = {};
int stopStepCount = 0;

void stopOnSignal(int sig) {
  for (int k = 0; k < stopStepCount; ++k) stopSteps[k]();
  ::signal(sig, SIG_DFL);
  ::raise(sig);  // blocked until the handler returns, then ends the program
}

void ignore(int sig, Saved& saved) {
  struct sigaction ignoring = {};
  ignoring.sa_handler = SIG_IGN;
  sigemptyset(&ignoring.sa_mask);
  ::sigaction(sig, &ignoring, saved.changed ? nullptr : &saved.found);
  saved.changed = true;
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

void ignoreBrokenPipe() { ignore(SIGPIPE, brokenPipe); }
void ignoreFileSizeSignal() { ignore(SIGXFSZ, fileSize); }

void restoreSignalsForChild() {
  // Handlers fall back to the default at exec by themselves, but not before:
  // a stop that came until then would take the program's steps in its copy,
  // so the stop handler goes now. An ignored signal would stay ignored, so
  // the one the program found is put back.
  for (int sig : STOP_SIGNALS) {
    struct sigaction now;
    if (::sigaction(sig, nullptr, &now) == 0 && now.sa_handler == stopOnSignal) ::signal(sig, SIG_DFL);
  }
  if (brokenPipe.changed) ::sigaction(SIGPIPE, &brokenPipe.found, nullptr);
  if (fileSize.changed) ::sigaction(SIGXFSZ, &fileSize.found, nullptr);
}

}  // namespace korap
