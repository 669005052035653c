// SPDX-License-Identifier: MIT
// Signal dispositions the POSIX side changes for the whole run and gives back
// to a command started at the pause. The signals that stop a run are
// os/stop_steps.h's.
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
// The part of it that belongs to the stopping signals (posix/stop_steps.cpp).
void restoreStopSignalsForChild();

}  // namespace korap
