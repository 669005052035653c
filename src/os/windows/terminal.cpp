// SPDX-License-Identifier: MIT
// Console line mode on Windows. A console found without line input, echo or
// the processing of Ctrl-C gets them for the run; the mode found is given back
// at the end and, as a step taken when the run is stopped (os/stop_steps.h), when
// the user presses Ctrl-C or Ctrl-Break or closes the window.
#include "os/terminal.h"

#include "os/stop_steps.h"
#include "os/windows/error.h"

namespace korap {

namespace {

constexpr DWORD LINE_MODE = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;

bool modeChanged = false;
HANDLE console = INVALID_HANDLE_VALUE;
DWORD foundMode = 0;

void restoreOnStop() {
  if (modeChanged) ::SetConsoleMode(console, foundMode);
}

}  // namespace

void leaveLineMode() {
  if (!modeChanged) return;
  ::SetConsoleMode(console, foundMode);
  modeChanged = false;
}

void discardTypedAhead(int fd) {
  HANDLE h = handleOf(fd);
  DWORD mode = 0;
  if (::GetConsoleMode(h, &mode) != 0) ::FlushConsoleInputBuffer(h);
}

void enterLineMode(int fd) {
  HANDLE h = handleOf(fd);
  DWORD mode = 0;
  if (::GetConsoleMode(h, &mode) == 0) return;
  if ((mode & LINE_MODE) == LINE_MODE) return;  // the usual case: nothing to change, nothing to restore
  if (::SetConsoleMode(h, mode | LINE_MODE) == 0) return;
  console = h;
  foundMode = mode;
  modeChanged = true;
  addStopStep(restoreOnStop);
}

}  // namespace korap
