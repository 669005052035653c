// SPDX-License-Identifier: MIT
// Signal dispositions the POSIX side changes for the whole run and gives back
// to a command started at the pause.
#pragma once

namespace korap {

// A reader of standard output that went away must not end the run: SIGPIPE
// is ignored, and a write to it fails with EPIPE instead.
void ignoreBrokenPipe();
// A limit on file sizes must end the run the way a full disk does, with its
// report, instead of killing it: with SIGXFSZ ignored the write past the limit
// fails with EFBIG.
void ignoreFileSizeSignal();
// In a child about to run a command: the dispositions the program found, and
// no stop handler.
void restoreSignalsForChild();

// A step that must be taken when a signal ends the program (the terminal's
// mode given back, an unfinished report removed). The first step added puts
// one handler on the signals that stop a run (interrupt, quit, termination,
// hang-up, each unless it was found ignored); the handler takes every step, in
// the order added, then lets the signal end the program as it would have
// without it. Steps run inside the handler: they may only make calls that are
// safe there, and each must check for itself whether it has anything to do.
void addStopStep(void (*step)());

}  // namespace korap
