// SPDX-License-Identifier: MIT
// A system call that a signal handler interrupted (EINTR) is made again:
// every call of the file code that may return EINTR (open, fstat, fchown,
// fchmod, fsync, link, rename, unlink and the reads and writes) goes through
// here, so a signal that comes and goes never fails a report. close is the
// exception: on Linux the descriptor is gone whatever it returns, so it is
// never closed twice.
#pragma once

#include <cerrno>

namespace korap {

template <class Call>
auto retried(Call call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

}  // namespace korap
