// SPDX-License-Identifier: MIT
// The lock of the current folder that a run holds while it writes its reports
// there, so that two runs in one folder take turns and the pair of reports left
// is always one run's. It belongs to the folder itself and leaves nothing in it
// (no lock file): on POSIX systems a lock on the folder's own descriptor, on
// Windows a mutex named after the folder's full path. The system gives it up
// when the program ends, however it ends, a kill included, so a run that died
// holding it never holds up the next one.
#pragma once

namespace korap {

constexpr int LOCK_NOTICE_MS = 1000;  // a wait this long is told to the user

// Takes the lock of the current folder for the rest of the run, waiting for
// the run that holds it; when the wait has lasted LOCK_NOTICE_MS, calls
// waiting once and waits on. Where the lock cannot be had at all (a file
// system that cannot lock, such as some network shares, or a folder that
// cannot be opened for it), returns at once without it: the run goes on as
// it would without a lock, and its reports' own calls say what is wrong with
// the folder, if anything is. Taken once: a second call does nothing.
void lockCurrentFolder(void (*waiting)());

}  // namespace korap
