// SPDX-License-Identifier: MIT
// New versions that killed runs left behind. A run that is killed, or that
// crashes, cannot remove the new version it was writing where that has a name
// (systems without unnamed files, and the moment between naming a finished
// one and putting it in place); the next run to write the same report in that
// directory removes it. Only a file of the user's own, under the exact name a
// run makes (base.<pid>.new or base.<pid>-<k>.new), whose process no longer
// exists: a run still writing its report is never touched. The directory is
// read without the C library's allocating reader on Linux, so opening a
// report still allocates nothing but its buffer.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#ifdef __linux__
#include <sys/syscall.h>
#endif

#include "os/new_version_name.h"
#include "os/posix/new_version.h"
#include "os/posix/retry.h"

namespace korap {

namespace {

// A number past what a pid_t holds names no run of this system: left alone.
bool processGone(unsigned long long pid) {
  if (pid == 0 || pid > static_cast<unsigned long long>(std::numeric_limits<pid_t>::max())) return false;
  if (pid == static_cast<unsigned long long>(::getpid())) return false;  // this run's own are its own business
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void removeIfLeftover(int dirFd, const char* entry, const char* base) {
  unsigned long long pid = 0;
  if (!newVersionOwner(entry, base, pid) || !processGone(pid)) return;
  struct stat st;
  if (retried([&] { return ::fstatat(dirFd, entry, &st, AT_SYMLINK_NOFOLLOW); }) != 0) return;
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return;
  retried([&] { return ::unlinkat(dirFd, entry, 0); });
}

}  // namespace

void removeLeftovers(const char* dir, const char* base) {
  int dirFd = retried([&] { return ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY); });
  if (dirFd < 0) return;
#if defined(__linux__) && defined(SYS_getdents64)
  alignas(8) char entries[4096];
  for (;;) {
    long n = retried([&] { return ::syscall(SYS_getdents64, dirFd, entries, sizeof entries); });
    if (n <= 0) break;
    for (long at = 0; at < n;) {
      // struct linux_dirent64: inode (8 bytes), offset (8), record length (2), type (1), name
      unsigned short length;
      std::memcpy(&length, entries + at + 16, sizeof length);
      if (length == 0) break;
      removeIfLeftover(dirFd, entries + at + 19, base);
      at += length;
    }
  }
  ::close(dirFd);
#else
  DIR* d = ::fdopendir(dirFd);
  if (d == nullptr) {
    ::close(dirFd);
    return;
  }
  while (dirent* e = ::readdir(d)) removeIfLeftover(::dirfd(d), e->d_name, base);
  ::closedir(d);
#endif
}

}  // namespace korap
