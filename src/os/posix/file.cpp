// SPDX-License-Identifier: MIT
// Report files on POSIX. The name is looked at with lstat and opened with
// O_NOFOLLOW, so a link planted under it is never followed; the new version is
// created with O_EXCL beside it and renamed over it, which the system does in
// one step. Descriptors are opened close-on-exec and never as a controlling
// terminal; SIGXFSZ is ignored from the first new version on, so a write past
// a file-size limit fails (EFBIG) instead of killing the run.
#include "os/file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "os/posix/error.h"
#include "os/posix/signals.h"

namespace korap {

namespace {

// O_NONBLOCK: a pipe or a device put under the name between the lstat and
// the open must not make the open wait; the fstat after it refuses them.
constexpr int OPEN_FLAGS = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr int NAME_TRIES = 100;  // own names taken by leftovers of earlier runs, before giving up
constexpr int STOP_SIGNALS[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// The new version a stopping signal must remove, if any. Written only while
// the stopping signals are blocked, so the handler never sees it half made.
char unfinished[NEW_VERSION_NAME_LIMIT] = {};

void removeUnfinished() {
  if (unfinished[0] != '\0') ::unlink(unfinished);
}

// Holds back the stopping signals while unfinished and the file it names are
// changed together.
class StopSignalsHeld {
 public:
  StopSignalsHeld() {
    sigset_t stops;
    sigemptyset(&stops);
    for (int sig : STOP_SIGNALS) sigaddset(&stops, sig);
    ::sigprocmask(SIG_BLOCK, &stops, &before_);
  }
  ~StopSignalsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }

 private:
  sigset_t before_;
};

// name.<process>.new, then name.<process>-<k>.new should a leftover of an
// earlier run of the same process number hold that.
bool ownNameFor(const char* name, int attempt, char* own) {
  int n = attempt == 0
              ? std::snprintf(own, NEW_VERSION_NAME_LIMIT, "%s.%ld.new", name, static_cast<long>(::getpid()))
              : std::snprintf(own, NEW_VERSION_NAME_LIMIT, "%s.%ld-%d.new", name, static_cast<long>(::getpid()),
                              attempt);
  return n > 0 && n < NEW_VERSION_NAME_LIMIT;
}

}  // namespace

SystemFailure inspectReportName(const char* name, ReportName& found) {
  found = ReportName::ABSENT;
  struct stat st;
  if (::lstat(name, &st) != 0) return errno == ENOENT ? SystemFailure::NONE : systemFailure(errno);
  if (!S_ISREG(st.st_mode)) return SystemFailure::ACCESS_DENIED;  // a link, directory, pipe, device, socket
  int fd = ::open(name, O_RDWR | OPEN_FLAGS);
  bool writable = fd >= 0;
  if (fd < 0) fd = ::open(name, O_RDONLY | OPEN_FLAGS);
  if (fd < 0) {
    fd = ::open(name, O_WRONLY | OPEN_FLAGS);
    writable = fd >= 0;
  }
  if (fd < 0) return errno == ELOOP ? SystemFailure::ACCESS_DENIED : systemFailure(errno);  // a link now?
  bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);  // still the file the lstat saw?
  ::close(fd);
  if (!regular) return SystemFailure::ACCESS_DENIED;
  found = writable ? ReportName::WRITABLE_FILE : ReportName::READ_ONLY_FILE;
  return SystemFailure::NONE;
}

SystemFailure createNewVersion(const char* name, NewVersion& version) {
  ignoreFileSizeSignal();
  addStopStep(removeUnfinished);
  struct stat old;
  bool replacing = ::lstat(name, &old) == 0 && S_ISREG(old.st_mode);
  for (int attempt = 0; attempt < NAME_TRIES; ++attempt) {
    if (!ownNameFor(name, attempt, version.ownName)) return SystemFailure::OTHER;
    StopSignalsHeld held;
    version.fd = ::open(version.ownName, O_WRONLY | O_CREAT | O_EXCL | OPEN_FLAGS, 0644);
    if (version.fd >= 0) {
      std::strcpy(unfinished, version.ownName);
      // The replaced report's permissions go on, whatever the umask took off
      // the new file; a new report's are 0644 less the user's umask, as a
      // file the program created always had.
      if (replacing) ::fchmod(version.fd, old.st_mode & 07777);
      return SystemFailure::NONE;
    }
    if (errno != EEXIST) return systemFailure(errno);
  }
  return SystemFailure::EXISTS;
}

SystemFailure replaceWithNewVersion(const char* name, NewVersion& version) {
  int fd = version.fd;
  version.fd = -1;
  if (::close(fd) != 0 && errno != EINTR) {
    SystemFailure failure = systemFailure(errno);  // the last bytes may not have reached the disk
    discardNewVersion(version);
    return failure;
  }
  StopSignalsHeld held;
  if (::rename(version.ownName, name) != 0) {
    SystemFailure failure = systemFailure(errno);
    discardNewVersion(version);
    return failure;
  }
  version.ownName[0] = '\0';
  unfinished[0] = '\0';
  return SystemFailure::NONE;
}

void discardNewVersion(NewVersion& version) {
  if (version.fd >= 0) ::close(version.fd);
  version.fd = -1;
  StopSignalsHeld held;
  if (version.ownName[0] != '\0') ::unlink(version.ownName);
  version.ownName[0] = '\0';
  unfinished[0] = '\0';
}

SystemFailure writeFile(int fd, const char* bytes, int count) {
  while (count > 0) {
    ssize_t n = ::write(fd, bytes, static_cast<size_t>(count));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return systemFailure(errno);
    if (n == 0) return SystemFailure::DISK_FULL;  // no progress and no reason: nowhere to put it
    bytes += n;
    count -= static_cast<int>(n);
  }
  return SystemFailure::NONE;
}

}  // namespace korap
