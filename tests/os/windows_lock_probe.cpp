// SPDX-License-Identifier: MIT
// A small Windows program for the lock runs under wine
// (tests/windows/lock_runs.sh): it takes the current folder's report lock as
// korap does, says "held" and CR LF on standard output, then keeps it, as a
// run writing its reports would, until its standard input gives a byte or
// ends, or until it is killed. Built for Windows only; never installed.
#include "os/folder_lock.h"
#include "os/stream.h"

int main() {
  korap::prepareStandardStreams();
  korap::lockCurrentFolder([] { korap::writeStream(1, "waited\r\n", 8); });
  korap::writeStream(1, "held\r\n", 6);
  char c = 0;
  korap::readStream(0, &c, 1);
  return 0;
}
