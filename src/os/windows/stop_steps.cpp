// SPDX-License-Identifier: MIT
// The steps taken when the run is stopped, on Windows: one console control
// handler, put in place by the first step added or the first command, which
// takes every step and then lets the system's own handling end the program
// (it returns FALSE: not handled). The handler runs on a thread of its own:
// a critical section keeps it out while the main thread holds the steps.
// While a command runs, Ctrl-C and Ctrl-Break are handled (TRUE): the console
// sends them to every program attached to it, they are the command's to act
// on, and the program goes on.
#include "os/stop_steps.h"

#include <windows.h>

namespace korap {

namespace {

constexpr int STOP_STEP_LIMIT = 4;

void (*stopSteps[STOP_STEP_LIMIT])() = {};
int stopStepCount = 0;

CRITICAL_SECTION stepsLock;
bool handlerAdded = false;
int holdDepth = 0;
bool holding = false;  // the outermost hold entered the critical section
volatile LONG commandRunning = 0;

BOOL WINAPI stopOnControl(DWORD event) {
  if (commandRunning != 0 && (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)) return TRUE;
  ::EnterCriticalSection(&stepsLock);
  for (int k = 0; k < stopStepCount; ++k) stopSteps[k]();
  ::LeaveCriticalSection(&stepsLock);
  return FALSE;  // the next handler, finally the system's, ends the program
}

bool handlerInPlace() {
  if (handlerAdded) return true;
  ::InitializeCriticalSection(&stepsLock);
  handlerAdded = ::SetConsoleCtrlHandler(stopOnControl, TRUE) != 0;
  if (!handlerAdded) ::DeleteCriticalSection(&stepsLock);
  return handlerAdded;
}

}  // namespace

void addStopStep(void (*step)()) {
  if (!handlerInPlace()) return;
  ::EnterCriticalSection(&stepsLock);
  bool known = false;
  for (int k = 0; k < stopStepCount; ++k) known = known || stopSteps[k] == step;
  if (!known && stopStepCount < STOP_STEP_LIMIT) stopSteps[stopStepCount++] = step;
  ::LeaveCriticalSection(&stepsLock);
}

void holdStopSteps() {
  if (holdDepth++ > 0) return;
  holding = handlerAdded;
  if (holding) ::EnterCriticalSection(&stepsLock);
}

void releaseStopSteps() {
  if (--holdDepth > 0) return;
  if (holding) ::LeaveCriticalSection(&stepsLock);
  holding = false;
}

void leaveStopsToCommand() {
  handlerInPlace();
  ::InterlockedExchange(&commandRunning, 1);
}

void takeStopsBack() { ::InterlockedExchange(&commandRunning, 0); }

}  // namespace korap
