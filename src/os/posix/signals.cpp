// SPDX-License-Identifier: MIT
// The ignored SIGPIPE and SIGXFSZ, each changed once and its disposition of
// before kept, so a command run at the pause starts as the program did.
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

void ignore(int sig, Saved& saved) {
  struct sigaction ignoring = {};
  ignoring.sa_handler = SIG_IGN;
  sigemptyset(&ignoring.sa_mask);
  ::sigaction(sig, &ignoring, saved.changed ? nullptr : &saved.found);
  saved.changed = true;
}

}  // namespace

void ignoreBrokenPipe() { ignore(SIGPIPE, brokenPipe); }
void ignoreFileSizeSignal() { ignore(SIGXFSZ, fileSize); }

void restoreSignalsForChild() {
  restoreStopSignalsForChild();
  if (brokenPipe.changed) ::sigaction(SIGPIPE, &brokenPipe.found, nullptr);
  if (fileSize.changed) ::sigaction(SIGXFSZ, &fileSize.found, nullptr);
}

}  // namespace korap
