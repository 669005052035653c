// SPDX-License-Identifier: MIT
// What the program does when the run is stopped from outside: Ctrl-C and its
// kin, a stopping signal on POSIX (interrupt, quit, termination, hang-up), a
// console event on Windows (Ctrl-C, Ctrl-Break, the window closed). The steps
// put things right (the terminal's mode given back, an unfinished report
// removed); then the stop ends the program as it would have without them.
// While a command started at the pause runs, Ctrl-C is the command's.
#pragma once

namespace korap {

// Adds a step to take when the run is stopped; a step added before is not
// added again. The steps run in the order added, from a signal handler on
// POSIX and from the console's own thread on Windows: a step may only make
// calls that are safe there, and must check for itself whether it has
// anything to do.
void addStopStep(void (*step)());

// While held, no step runs: a stop that comes meanwhile waits until the hold
// is released, so a step never sees what it acts on half changed. Holds may
// be nested; the outermost release lets the waiting stop in.
void holdStopSteps();
void releaseStopSteps();

struct StopStepsHeld {
  StopStepsHeld() { holdStopSteps(); }
  ~StopStepsHeld() { releaseStopSteps(); }
  StopStepsHeld(const StopStepsHeld&) = delete;
  StopStepsHeld& operator=(const StopStepsHeld&) = delete;
};

// From leaveStopsToCommand until takeStopsBack, an interrupt (Ctrl-C, and on
// POSIX quit, on Windows Ctrl-Break) goes to the command run at the pause
// alone: the program neither stops nor takes its steps, and goes on when the
// command ends.
void leaveStopsToCommand();
void takeStopsBack();

}  // namespace korap
