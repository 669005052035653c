// SPDX-License-Identifier: MIT
// The folder's lock on POSIX: flock on a descriptor of the folder itself,
// kept open until the program ends, when the system closes it and so gives
// the lock up. A run that finds it free pays two calls (the open and the
// flock). Waiting is a try every few milliseconds for the first second, so
// the wait can be told once, without a timer or a signal, then one blocking
// flock. Any refusal but "held by another" (ENOLCK, EOPNOTSUPP, EINVAL, or
// EBADF where a network file system locks only files open for writing) means
// this file system cannot lock: the run goes on without.
#include "os/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "os/posix/retry.h"

namespace korap {

namespace {

constexpr int TRY_INTERVAL_MS = 5;

int folder = -1;  // the locked folder's descriptor, open for the rest of the run

// True when the lock is taken; false when another run holds it.
bool tryLock(int fd, int& error) {
  error = 0;
  if (retried([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) == 0) return true;
  error = errno == EWOULDBLOCK ? 0 : errno;
  return false;
}

void pauseBetweenTries() {
  timespec interval = {0, TRY_INTERVAL_MS * 1000000L};
  ::nanosleep(&interval, nullptr);  // cut short by a signal: the next try comes sooner
}

}  // namespace

void lockCurrentFolder(void (*waiting)()) {
  if (folder >= 0) return;  // held already
  int fd = retried([] { return ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY); });
  if (fd < 0) return;
  int error = 0;
  bool held = tryLock(fd, error);
  for (int waited = 0; !held && error == 0 && waited < LOCK_NOTICE_MS; waited += TRY_INTERVAL_MS) {
    pauseBetweenTries();
    held = tryLock(fd, error);
  }
  if (!held && error == 0) {  // still held by another after the notice time?
    waiting();
    held = retried([&] { return ::flock(fd, LOCK_EX); }) == 0;
  }
  if (!held) {
    ::close(fd);
    return;
  }
  folder = fd;
}

}  // namespace korap
